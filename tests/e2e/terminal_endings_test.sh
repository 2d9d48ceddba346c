#!/usr/bin/env bash
# The other ways a run can end or pause: Ctrl-Z and fg in the menu (the
# shell gets its terminal back, the program takes it again and Enter still
# ends a field), too few descriptors and too little memory (the real reason
# on the standard error stream, status 1, the terminal as it was), a
# file-size limit and a pipe closed early (write errors, status 1, no
# death by signal, no hang), a terminal closed under nohup (the picture is
# still written in full) and a start directory removed during the run (the
# picture still ends with status 0).
source "$(dirname "$0")/lib.sh"

small="$e2e_work/SMALL.RAW"
printf '0000011111222220000\r\n0000011111222220000\r\n' >"$small"
big="$e2e_work/BIG.RAW"
awk 'BEGIN { for (i = 0; i < 20000; i++) printf "000000001111111122222222333333330000000000\r\n" }' >"$big"

# --- Ctrl-Z, fg, then a field edit goes on -------------------------------
if command -v dash >/dev/null; then
  e2e_session=suspend
  e2e_tmux new-session -d -x 80 -y 25 -s suspend env PS1='$ ' HOME="$e2e_work" dash -i
  e2e_wait_for '$'
  e2e_type "$zemta"
  e2e_keys Enter
  if e2e_wait_for "Selection:"; then
    e2e_keys 1
    e2e_wait_for "Please Input Path and Filename for Input File."
    e2e_type "AB"
    e2e_wait_for "YIN_YANG.RAWAB"
    e2e_keys C-z
    e2e_wait_for "Stopped"
    [ "$(e2e_tmux display-message -p -t suspend '#{alternate_on}')" = 0 ] ||
      fail "stopped, the program left the alternate screen on"
    e2e_type "stty -a >'$e2e_work/stopped.stty'; echo STTY-SAVED"
    e2e_keys Enter
    e2e_wait_for "STTY-SAVED"
    grep -q -- ' icanon' "$e2e_work/stopped.stty" && grep -q -- ' echo ' "$e2e_work/stopped.stty" ||
      fail "stopped, the program left the terminal without icanon or echo"
    e2e_type "fg"
    e2e_keys Enter
    # Drawn anew, the field still being edited.
    e2e_wait_for "Please Input Path and Filename for Input File."
    e2e_type "C"
    e2e_keys Enter
    # Enter ended the field: the selection prompt is back, the name kept.
    e2e_wait_for "Selection:" && e2e_shows "YIN_YANG.RAWABC" ||
      fail "after fg, Enter did not end the field"
    e2e_keys q
    e2e_wait_for '$'
    e2e_type 'echo "STATUS $?"'
    e2e_keys Enter
    e2e_wait_for "STATUS 0" || fail "the menu did not end with status 0 after fg"
  fi
  e2e_tmux kill-session -t suspend
else
  echo "SKIP: dash is not installed; Ctrl-Z and fg not tried"
fi

# --- Too few descriptors ---------------------------------------------------
e2e_start_line nofile "ulimit -n 5; \"\$@\" 2>'$e2e_work/nofile.err'" "$zemta" "$small" "$e2e_work/NOFILE.3D"
e2e_check_restored 1
grep -qx "zemta: cannot open the terminal: Too many open files" "$e2e_work/nofile.err" ||
  fail "too few descriptors: '$(cat "$e2e_work/nofile.err")'"

# --- Too little memory -----------------------------------------------------
# Limits from where the system cannot even load the program to where the
# picture is made: each run either cannot start (the loader's 127), ends
# with the message, status 1 and the terminal restored, or draws the
# picture. Never an abort, never "unknown terminal type".
if ldd "$zemta" | grep -q -e libasan -e libtsan; then
  echo "SKIP: a sanitizer build reserves more address space than any limit tried"
else
  said_out_of_memory=0
  for limit in $(seq 4000 500 16000); do
    e2e_start_line "mem$limit" "ulimit -v $limit; \"\$@\" 2>'$e2e_work/mem.err'" \
      "$zemta" "$small" "$e2e_work/MEM.3D"
    drawn() { e2e_shows "Press Any Key to Continue..."; }
    e2e_poll 10 eval 'e2e_ended || drawn'
    if e2e_ended; then
      status=$(cat "$e2e_work/mem$limit.status")
      case $status in
        127) ;;
        1)
          grep -qx "zemta: out of memory" "$e2e_work/mem.err" ||
            fail "ulimit -v $limit: '$(cat "$e2e_work/mem.err")'"
          said_out_of_memory=1
          e2e_modes_kept || fail "ulimit -v $limit: stty -a differs after the program"
          [ "$(e2e_tmux display-message -p -t "$e2e_session" '#{alternate_on}')" = 0 ] ||
            fail "ulimit -v $limit: the alternate screen is still on"
          ;;
        *) fail "ulimit -v $limit: status $status, '$(cat "$e2e_work/mem.err")'" ;;
      esac
    elif ! drawn; then
      fail "ulimit -v $limit: neither ended nor drew the picture"
    fi
    e2e_tmux kill-session -t "mem$limit"
  done
  [ "$said_out_of_memory" = 1 ] || fail "no memory limit tried gave the out-of-memory message"
fi

# --- The terminal lost mid-run under nohup ---------------------------------
# The pane closes while the picture is being made; SIGHUP is ignored, as
# nohup leaves it, so the program goes on without a terminal and writes the
# picture in full.
# Long enough that the pane closes mid-run; a sanitizer build is ten times
# slower, so a tenth of the rows keeps it mid-run there too.
rows=2000000
ldd "$zemta" | grep -q -e libasan -e libtsan && rows=200000
e2e_session=lost
cat >"$e2e_work/lost.sh" <<EOF
trap '' HUP
yes 0000111122223333 | head -n $rows | "$zemta" /dev/stdin "$e2e_work/LOST.3D" 2>"$e2e_work/lost.err"
echo \$? >"$e2e_work/lost.status"
EOF
e2e_tmux new-session -d -x 80 -y 25 -s lost sh "$e2e_work/lost.sh"
generating() { e2e_screen | grep -q '[░▒▓█]'; }
if e2e_poll 10 generating; then
  e2e_tmux kill-session -t lost
  e2e_poll 90 test -s "$e2e_work/lost.status" || fail "lost terminal: the program did not end"
  status=$(cat "$e2e_work/lost.status" 2>/dev/null)
  [ "$status" = 0 ] || fail "lost terminal: status $status, '$(cat "$e2e_work/lost.err")'"
  lines=$(wc -l <"$e2e_work/LOST.3D" 2>/dev/null || echo 0)
  ((lines >= rows)) || fail "lost terminal: the picture has $lines lines of $rows"
else
  fail "lost terminal: the picture never appeared"
fi

# --- Write errors without a terminal ----------------------------------------
# Each run in a new session, so the program runs headless.
# A file-size limit with SIGXFSZ at its default action.
(
  trap - XFSZ
  ulimit -f 16
  exec setsid -w "$zemta" "$big" "$e2e_work/LIMITED.3D" </dev/null 2>"$e2e_work/fsize.err"
)
status=$?
[ "$status" = 1 ] || fail "file-size limit: status $status, expected 1"
grep -q "File too large" "$e2e_work/fsize.err" || fail "file-size limit: '$(cat "$e2e_work/fsize.err")'"
[ -e "$e2e_work/LIMITED.3D" ] && fail "file-size limit: a partial picture was left"

# A pipe that its reader closes after one byte: a write error, at once.
start=$SECONDS
setsid -w "$zemta" "$big" /dev/stdout </dev/null 2>"$e2e_work/pipe.err" | head -c1 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" = 1 ] || fail "pipe closed early: status $status, expected 1"
grep -q "Broken pipe" "$e2e_work/pipe.err" || fail "pipe closed early: '$(cat "$e2e_work/pipe.err")'"
((SECONDS - start < 10)) || fail "pipe closed early: the program took $((SECONDS - start)) s"

# The start directory removed while the program waits for its map.
gone="$e2e_work/gone"
mkdir "$gone"
fifo="$e2e_work/MAP.FIFO"
mkfifo "$fifo"
(cd "$gone" && exec setsid -w "$zemta" "$fifo" "$e2e_work/GONE.3D" </dev/null 2>"$e2e_work/gone.err") &
program=$!
# Started, and still in the directory it was started in.
started() {
  [ "$(readlink /proc/$program/exe)" = "$(readlink -f "$zemta")" ] &&
    [ "$(readlink /proc/$program/cwd)" = "$(readlink -f "$gone")" ]
}
e2e_poll 10 started || fail "start directory removed: the program never started"
rmdir "$gone"
cat "$small" >"$fifo"
wait "$program"
status=$?
[ "$status" = 0 ] || fail "start directory removed: status $status, '$(cat "$e2e_work/gone.err")'"
[ -s "$e2e_work/GONE.3D" ] || fail "start directory removed: no picture"

e2e_finish
