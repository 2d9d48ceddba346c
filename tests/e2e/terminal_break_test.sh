#!/usr/bin/env bash
# Every way of ending the program in a real terminal leaves the terminal as
# it was found (modes, cursor, colours, the shell's screen): Ctrl-C at a key
# prompt and during generation (status 255), SIGTERM and SIGHUP (death by
# the signal: 128 + the signal in the shell), and a crash signal (the
# signal's own end, after a restore).
source "$(dirname "$0")/lib.sh"

small="$e2e_work/SMALL.RAW"
printf '0000011111222220000\r\n0000011111222220000\r\n' >"$small"
# A map long enough that generation is still running when the signal comes.
big="$e2e_work/BIG.RAW"
awk 'BEGIN { for (i = 0; i < 400000; i++) printf "000000001111111122222222333333330000000000\r\n" }' >"$big"

# Waits until the picture is being drawn: the screen fills with glyphs.
generating() { e2e_screen | grep -q '[░▒▓█]'; }

# Ctrl-C at "Press Any Key to Continue...": status 255.
e2e_start prompt "$zemta" "$small" "$e2e_work/SMALL.3D"
e2e_wait_for "Press Any Key to Continue..." && e2e_keys C-c
e2e_check_restored 255

# Ctrl-C while the picture is being made and no key is read.
e2e_start busy "$zemta" "$big" "$e2e_work/BIG.3D"
if e2e_poll 10 generating; then
  e2e_keys C-c
  e2e_check_restored 255
  e2e_shows "Press Any Key to Continue..." && fail "Ctrl-C did not stop the generation"
else
  fail "the picture never appeared"
fi

# SIGTERM during generation, SIGHUP at a key prompt, SIGTERM at a key prompt.
e2e_start term "$zemta" "$big" "$e2e_work/BIG.3D"
if e2e_poll 10 generating; then
  kill -TERM "$(e2e_program_pid)"
  e2e_check_restored 143
else
  fail "the picture never appeared"
fi

e2e_start hup "$zemta" "$small" "$e2e_work/SMALL.3D"
e2e_wait_for "Press Any Key to Continue..." && kill -HUP "$(e2e_program_pid)"
e2e_check_restored 129

# Whether a thread of process PID is blocked waiting for the pipe or FIFO
# that its descriptors show as TARGET (readlink of /proc/PID/fd/N): in a
# read of that descriptor, or in a poll or select whose descriptors include
# it. The system call and its arguments come from /proc/PID/task/*/syscall;
# the poll's descriptor list and the select's set are read from the
# program's memory where the system lets this script (as root, say). Where
# it does not, a poll or select counts while the program holds TARGET open.
case $(uname -m) in
  x86_64) sys_read=0 sys_poll=7 sys_ppoll=271 sys_select=23 sys_pselect=270 ;;
  aarch64) sys_read=63 sys_poll=none sys_ppoll=73 sys_select=none sys_pselect=72 ;;
  *) sys_read="" ;;
esac
fd_is() { [ "$(readlink "/proc/$1/fd/$2" 2>/dev/null)" = "$3" ]; }
holds() {
  local fd
  for fd in /proc/"$1"/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$2" ] && return 0
  done
  return 1
}
memory() { dd if="/proc/$1/mem" bs="$3" count=1 iflag=skip_bytes skip="$(($2))" 2>/dev/null; }
waits_on() {
  local pid=$1 target=$2 task number a1 a2 a3 rest fd bytes
  for task in /proc/"$pid"/task/*; do
    read -r number a1 a2 a3 rest <"$task/syscall" 2>/dev/null || continue
    case $number in
      "$sys_read")
        fd_is "$pid" "$((a1))" "$target" && return 0 ;;
      "$sys_poll" | "$sys_ppoll")
        # struct pollfd: an int descriptor, two shorts.
        bytes=$((a2 * 8))
        [ "$bytes" -gt 0 ] || continue
        if [ "$(memory "$pid" "$a1" "$bytes" | wc -c)" -eq "$bytes" ]; then
          for fd in $(memory "$pid" "$a1" "$bytes" | od -An -td4 -w8 -v | awk '{ print $1 }'); do
            fd_is "$pid" "$fd" "$target" && return 0
          done
        else
          holds "$pid" "$target" && return 0
        fi ;;
      "$sys_select" | "$sys_pselect")
        # The read set: a bit for each descriptor below the first argument.
        [ "$((a2))" -ne 0 ] || continue
        bytes=$((($((a1)) + 63) / 64 * 8))
        if [ "$(memory "$pid" "$a2" "$bytes" | wc -c)" -eq "$bytes" ]; then
          local bits
          bits=$(memory "$pid" "$a2" "$bytes" | od -An -tu1 -v | tr -s ' \n' ' ')
          fd=0
          for byte in $bits; do
            for ((bit = 0; bit < 8; bit++, fd++)); do
              ((byte >> bit & 1)) && fd_is "$pid" "$fd" "$target" && return 0
            done
          done
        else
          holds "$pid" "$target" && return 0
        fi ;;
    esac
  done
  return 1
}

if [ -z "$sys_read" ]; then
  echo "SKIP: the system call numbers of $(uname -m) are not known here; the silent pipe is not tried"
else
  # SIGTERM while the program is blocked reading a depth map from a pipe
  # that stays silent: no flag is read there, so the terminal is restored
  # and the signal ends the process a moment later.
  e2e_start pipe bash -c 'exec "$0" /dev/stdin "$1" < <(sleep 60)' "$zemta" "$e2e_work/PIPE.3D"
  # The map is the program's standard input, the pipe from sleep.
  reading_stdin() {
    local pid
    pid=$(e2e_program_pid)
    [ -n "$pid" ] && waits_on "$pid" "$(readlink "/proc/$pid/fd/0")"
  }
  if e2e_poll 10 reading_stdin; then
    kill -TERM "$(e2e_program_pid)"
    e2e_check_restored 143
  else
    fail "the program never waited for the pipe"
  fi

  # Ctrl-C while blocked on that silent pipe: a moment later the program
  # ends as Ctrl-Break does, status 255, the terminal restored.
  # The pipe's writer is kept outside the pane, so that the Ctrl-C reaches
  # only the program and the pipe stays silent.
  silent="$e2e_work/SILENT.RAW"
  mkfifo "$silent"
  (exec 3>"$silent"; sleep 30) &
  writer=$!
  e2e_start pipe_break "$zemta" "$silent" "$e2e_work/PIPE.3D"
  reading_fifo() {
    local pid
    pid=$(e2e_program_pid)
    [ -n "$pid" ] && waits_on "$pid" "$(readlink -f "$silent")"
  }
  if e2e_poll 10 reading_fifo; then
    e2e_keys C-c
    e2e_check_restored 255
  else
    fail "the program never waited for the pipe"
  fi
  kill "$writer" 2>/dev/null
fi

# A crash: the terminal restored, then the signal ends the process (the
# shell reports 128 + 11 for SIGSEGV).
e2e_start crash "$zemta" "$small" "$e2e_work/SMALL.3D"
e2e_wait_for "Press Any Key to Continue..." && kill -SEGV "$(e2e_program_pid)"
e2e_check_restored 139

# The normal end, for comparison: two keys.
e2e_start normal "$zemta" "$small" "$e2e_work/SMALL.3D"
e2e_wait_for "Press Any Key to Continue..." && e2e_keys a
e2e_wait_for "successfully saved" && e2e_keys b
e2e_check_restored 0

e2e_finish
