#!/usr/bin/env bash
# zemta-view --play in a real terminal: an interactive shell in a tmux pane
# runs it, capture-pane reads what it draws and tmux's own formats tell the
# terminal's state (#{alternate_on}, #{cursor_flag}). The frames follow one
# another; every ending (a key, Ctrl-C, SIGTERM, Ctrl-Z and fg, a closed
# pane, a lost terminal) gives the terminal back: the main screen, the
# cursor shown, the modes as before, a prompt that answers. The file's own
# escape sequences never reach the terminal. Without a terminal it says so.
source "$(dirname "$0")/../../e2e/lib.sh"
view=${ZEMTA_VIEW:?path of the built zemta-view}
work=$e2e_work

# Three frames of different words, each drawn from the cursor home.
printf '\033[2J\033[1;33mFRAME ONE\r\n\033[31mfirst\033[H\033[32mFRAME TWO\r\n\033[34msecond\033[H' >"$work/anim.ans"
printf '\033[35mFRAME THREE\r\n\033[36mthird' >>"$work/anim.ans"
# A still picture, and one whose bytes try to take the terminal over.
printf '\033[1;37mA STILL PICTURE\r\n' >"$work/still.ans"
printf 'HOSTILE ONE\033]2;HACKED\a\033[?1049l\033[?25h\033[HHOSTILE TWO\033[?1049l\033[?25h\033[H' >"$work/hostile.ans"
# One row of 60 letters, for the modem's speed.
printf 'x%.0s' $(seq 60) >"$work/slow.ans"

pane() { e2e_tmux display-message -p -t "$e2e_session" "$1"; }
alternate() { [ "$(pane '#{alternate_on}')" = "$1" ]; }
cursor() { [ "$(pane '#{cursor_flag}')" = "$1" ]; }

# An interactive shell in a fresh 80x25 pane, in the working directory.
start_shell() {
  e2e_session=$1
  e2e_tmux new-session -d -x 80 -y 25 -s "$e2e_session" -c "$work" \
    "env PS1='prompt\$ ' TERM=tmux-256color bash --norc --noprofile -i"
  e2e_poll 10 e2e_shows 'prompt$' || fail "$e2e_session: no prompt"
}

# Runs zemta-view --play with ARGS in the shell, its modes saved before;
# waits until it holds the alternate screen. (A program that Ctrl-C ends
# ends the shell's line too, so the status is asked for on the next one.)
play() {
  e2e_type "stty -g >$e2e_session.before; '$view' --play $*"
  e2e_keys Enter
  e2e_poll 10 alternate 1 || fail "$e2e_session: the alternate screen was not taken"
  e2e_poll 10 cursor 0 || fail "$e2e_session: the cursor was not hidden"
}

# After an ending: the main screen, the cursor, the status, the modes, and
# a prompt that answers.
check_given_back() {
  local status=$1
  e2e_poll 10 alternate 0 || fail "$e2e_session: the play did not end"
  e2e_type "echo \"status \$?\"; stty -g >$e2e_session.after"
  e2e_keys Enter
  e2e_wait_for "status $status" 10 || return
  alternate 0 || fail "$e2e_session: still on the alternate screen"
  cursor 1 || fail "$e2e_session: the cursor is still hidden"
  cmp -s "$work/$e2e_session.before" "$work/$e2e_session.after" ||
    fail "$e2e_session: the terminal's modes differ after the play"
  e2e_type "echo answered-\$((6 * 7))"
  e2e_keys Enter
  e2e_wait_for "answered-42" 10 || fail "$e2e_session: the prompt does not answer"
}

# --- successive frames at their pace; a key ends the play
start_shell frames
play anim.ans --fps 4
seen=""
for ((i = 0; i < 80; i++)); do
  first=$(e2e_row 1)
  case $first in "FRAME "*) [[ "$seen" == *"|$first|"* ]] || seen+="|$first|" ;; esac
  [ "$(grep -o '|FRAME' <<<"$seen" | wc -l)" -ge 3 ] && break
  sleep 0.05
done
[ "$(grep -o '|FRAME' <<<"$seen" | wc -l)" -ge 2 ] || fail "fewer than two frames were seen: $seen"
# Each frame whole: its second row is its own (both rows from one capture,
# the next frame may come between two).
frame_two() { screen=$(e2e_screen) && [ "$(sed -n 1p <<<"$screen")" = "FRAME TWO" ]; }
e2e_poll 10 frame_two && { [ "$(sed -n 2p <<<"$screen")" = second ] || fail "frame two's second row: '$(sed -n 2p <<<"$screen")'"; }
e2e_keys q
check_given_back 0

# --- Ctrl-C ends it as SIGINT does
start_shell interrupt
play anim.ans
e2e_keys C-c
check_given_back 130

# --- SIGTERM
start_shell terminate
play anim.ans
pid=$(e2e_descendant zemta-view)
[ -n "$pid" ] && kill -TERM "$pid"
check_given_back 143

# --- Ctrl-Z gives the terminal back and stops; fg takes it up again
start_shell suspend
play anim.ans
e2e_keys C-z
e2e_poll 10 alternate 0 || fail "suspend: the alternate screen is still on after Ctrl-Z"
cursor 1 || fail "suspend: the cursor is hidden after Ctrl-Z"
e2e_wait_for "Stopped" 10
e2e_type fg
e2e_keys Enter
e2e_poll 10 alternate 1 || fail "suspend: fg did not take the alternate screen again"
e2e_poll 10 cursor 0 || fail "suspend: fg did not hide the cursor again"
e2e_wait_for "FRAME" 10
e2e_keys Space
check_given_back 0

# --- a still picture is shown and waits for a key
start_shell still
play still.ans
e2e_wait_for "A STILL PICTURE" 10
sleep 1
alternate 1 && e2e_shows "A STILL PICTURE" || fail "the still picture did not wait for a key"
e2e_keys Enter
check_given_back 0

# --- a terminal smaller than the picture shows its top left part, and a
# resized one is drawn anew (the 80 columns wrap to row 2 on the console);
# the picture may come through a pipe
printf '%sSECOND ROW' "$(printf '0123456789%.0s' $(seq 8))" >"$work/wide.ans"
start_shell small
e2e_tmux resize-window -t small -x 40 -y 10
e2e_type "stty -g >small.before; cat wide.ans | '$view' --play -"
e2e_keys Enter
e2e_poll 10 alternate 1 || fail "small: the alternate screen was not taken"
e2e_poll 10 e2e_row_is 1 "$(printf '0123456789%.0s' $(seq 4))" || fail "small: row 1 is '$(e2e_row 1)'"
e2e_row_is 2 "SECOND ROW" || fail "small: row 2 is '$(e2e_row 2)'"
e2e_tmux resize-window -t small -x 60 -y 12
e2e_poll 10 e2e_row_is 1 "$(printf '0123456789%.0s' $(seq 6))" || fail "small: after a resize row 1 is '$(e2e_row 1)'"
e2e_row_is 2 "SECOND ROW" || fail "small: after a resize row 2 is '$(e2e_row 2)'"
e2e_keys q
check_given_back 0

# --- the file's sequences reach nothing: no title, the alternate screen
# kept, the cursor hidden, the text drawn as the console shows it
start_shell hostile
play hostile.ans --fps 20
e2e_wait_for "HOSTILE TWO" 10
for ((i = 0; i < 10; i++)); do
  alternate 1 && cursor 0 || { fail "the file's sequences changed the terminal's modes"; break; }
  sleep 0.05
done
[ "$(pane '#{pane_title}')" != HACKED ] || fail "the file's title sequence reached the terminal"
e2e_keys q
check_given_back 0

# --- at a modem's speed the row is drawn as its bytes come: 300 baud is
# 30 letters a second, so the 60 take two seconds
start_shell baud
play slow.ans --baud 300
partial=no grown=no last=0
for ((i = 0; i < 100; i++)); do
  count=$(e2e_row 1 | tr -cd x | wc -c)
  [ "$count" -gt 0 ] && [ "$count" -lt 60 ] && partial=yes
  [ "$partial" = yes ] && [ "$count" -gt "$last" ] && [ "$last" -gt 0 ] && grown=yes
  last=$count
  [ "$count" -eq 60 ] && break
  sleep 0.05
done
[ "$partial" = yes ] && [ "$grown" = yes ] || fail "at 300 baud the row was not seen growing (last $last letters)"
e2e_poll 10 e2e_row_is 1 "$(printf 'x%.0s' $(seq 60))" || fail "at 300 baud the row did not come whole"
e2e_keys q
check_given_back 0

# --- a reveal plays as its text shows: the same shaded cells in the same
# places and colours, for a still stereogram and for each frame of an
# ANSImation (the second frame shorter, so the rows below it are blanked).
# What the text shows is read from a pane that has it printed.
zemta=${ZEMTA:?path of the built zemta}
plateaus() {  # rows, then for each plateau: depth first-row last-row first-column last-column
  local rows=$1
  shift
  awk -v rows="$rows" -v shapes="$*" 'BEGIN {
    n = split(shapes, s, " ")
    for (r = 0; r < rows; r++) {
      line = ""
      for (c = 0; c < 67; c++) {
        d = 0
        for (i = 1; i + 4 <= n; i += 5)
          if (r >= s[i + 1] && r <= s[i + 2] && c >= s[i + 3] && c <= s[i + 4]) d = s[i]
        line = line d
      }
      printf "%s\r\n", line
    }
  }'
}
plateaus 8 2 1 6 8 25 4 2 5 40 60 >"$work/shapes.raw"
{ plateaus 9 4 1 7 5 25; printf '\f\r\n'; plateaus 5 2 1 3 35 60; } >"$work/moving.raw"
"$zemta" "$work/shapes.raw" "$work/shapes.3d" </dev/null >/dev/null 2>&1 || fail "zemta could not make shapes.3d"
"$zemta" "$work/moving.raw" "$work/moving.3d" </dev/null >/dev/null 2>&1 || fail "zemta could not make moving.3d"
"$view" "$work/shapes.3d" --reveal >"$work/shapes.shade" || fail "no reveal of shapes.3d"
"$view" "$work/moving.3d" --reveal >"$work/moving.shade" || fail "no reveal of moving.3d"
grep -q $'\033\\[97m' "$work/shapes.shade" && grep -q $'\033\\[37m' "$work/shapes.shade" ||
  fail "the still reveal has not the two shades to compare"
# The ANSImation's text draws each further frame after a cursor home.
awk 'BEGIN { RS = "\033\\[H" } { printf "%s", $0 > (FILENAME "." NR) }' "$work/moving.shade"
[ -s "$work/moving.shade.2" ] && [ ! -e "$work/moving.shade.3" ] || fail "the ANSImation's reveal is not two frames"
shown_text() {  # text file: the screen of a pane that printed it
  local name=shown-$RANDOM
  e2e_tmux new-session -d -x 80 -y 25 -s "$name" -c "$work" "cat '$1'; exec sleep 600"
  sleep 0.5
  e2e_tmux capture-pane -p -e -t "$name"
  e2e_tmux kill-session -t "$name"
}
shows() { [ "$(e2e_screen_sgr)" = "$1" ]; }
for picture in shapes moving; do
  start_shell reveal-$picture
  play "$picture.3d" --reveal --fps 1
  if [ "$picture" = shapes ]; then
    expected=$(shown_text "$work/shapes.shade")
    e2e_poll 10 shows "$expected" || fail "the still reveal plays otherwise than its text shows: $(e2e_screen_sgr | head -4 | cat -v)"
  else
    for frame in 1 2; do
      expected=$(shown_text "$work/moving.shade.$frame")
      e2e_poll 10 shows "$expected" ||
        fail "frame $frame of the reveal plays otherwise than its text shows: $(e2e_screen_sgr | head -4 | cat -v)"
    done
  fi
  e2e_keys q
  check_given_back 0
done

# --- a closed pane ends the program; under nohup, which keeps SIGHUP from
# it, the lost terminal does (a shell keeps the pane open around it). As the
# pane's shell ends, the kernel sends the shell's process group a SIGCONT,
# whenever that comes while the program ends: a burst of them stands for
# it, as long as the program runs (a SIGCONT that cancels the stop of the
# sanitizer build's leak check at exit leaves it running for ever). Under
# nohup the close is tried four times, the moment of the end varying.
gone() { ! kill -0 "$pid" 2>/dev/null || [ "$(cut -d' ' -f3 /proc/"$pid"/stat 2>/dev/null)" = Z ]; }
for how in plain nohup-1 nohup-2 nohup-3 nohup-4; do
  e2e_session=closed-$how
  prefix=""
  [ "$how" != plain ] && prefix="nohup"
  e2e_tmux new-session -d -x 80 -y 25 -s "$e2e_session" -c "$work" "$prefix '$view' --play anim.ans; sleep 600"
  e2e_poll 10 alternate 1 || fail "$e2e_session: the play did not start"
  pid=$(e2e_descendant zemta-view)
  [ -n "$pid" ] || { fail "$e2e_session: no zemta-view in the pane"; continue; }
  group=$(ps -o pgid= -p "$pid" | tr -d ' ')
  e2e_tmux kill-pane -t "$e2e_session"
  for ((i = 0; i < 50; i++)); do
    gone && break
    for ((j = 0; j < 200; j++)); do kill -CONT -- -"$group" 2>/dev/null || break 2; done
  done
  e2e_poll 10 gone || { fail "$e2e_session: zemta-view still runs after its pane was closed"; kill -KILL "$pid"; }
done

# --- without a terminal
setsid "$view" --play "$work/anim.ans" </dev/null >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "without a terminal: status $status"
grep -q "zemta-view: --play needs a terminal: /dev/tty: " "$work/err" || fail "without a terminal: '$(cat "$work/err")'"

# --- a terminal that cannot move its cursor
start_shell dumb
e2e_type "TERM=dumb '$view' --play anim.ans; echo \"dumb status \$?\""
e2e_keys Enter
e2e_wait_for "dumb status 1" 10
e2e_shows "zemta-view: --play needs a terminal that moves its cursor, not TERM=dumb" || fail "TERM=dumb: no message"
alternate 0 || fail "TERM=dumb: the alternate screen was taken"

e2e_finish
