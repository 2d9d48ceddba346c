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

# SIGTERM while the program is blocked reading a depth map from a pipe that
# stays silent: no flag is read there, so the terminal is restored and the
# signal ends the process a moment later.
e2e_start pipe bash -c 'exec "$0" /dev/stdin "$1" < <(sleep 60)' "$zemta" "$e2e_work/PIPE.3D"
# The map is read on a thread of the program's own, so any of its threads
# may be the one waiting, in the read or in the poll before it.
reading() {
  local pid
  pid=$(e2e_program_pid)
  [ -n "$pid" ] && cat /proc/"$pid"/task/*/wchan 2>/dev/null | grep -q -e pipe_read -e poll_schedule
}
if e2e_poll 10 reading; then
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
if e2e_poll 10 reading; then
  e2e_keys C-c
  e2e_check_restored 255
else
  fail "the program never waited for the pipe"
fi
kill "$writer" 2>/dev/null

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
