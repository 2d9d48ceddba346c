# Shared helpers for the end-to-end tests that drive the built program in a
# real terminal: a detached tmux pane of a fixed size on a private server,
# keys sent with send-keys, the screen read with capture-pane. Every wait
# polls with a time-out; nothing sleeps a fixed time and hopes.
#
# Source it, then:
#   e2e_start NAME COMMAND...   run COMMAND in a fresh 80x25 pane (through
#                               e2e_wrapped: the terminal modes are saved
#                               before and after, the exit status kept)
#   e2e_start_line NAME LINE ARG...
#                               the same for a line of shell text (a
#                               pipeline, say) with ARG... as "$@"; the
#                               wrapper's shell is $E2E_SHELL (bash unless
#                               set; dash repairs nothing after a job dies)
#   e2e_descendant NAME         the process id of the pane's process NAME
#   e2e_wait_for TEXT [SECONDS] until the pane shows TEXT
#   e2e_wait_end [SECONDS]      until COMMAND has ended; prints its status
#   e2e_keys KEY...             tmux key names (Enter, C-c, F1, ...)
#   e2e_type TEXT               literal text
#   e2e_screen / e2e_row N / e2e_screen_sgr
#   e2e_clear_field ROW LABEL   Esc in a menu field, then until it shows empty
#   e2e_modes_kept              the terminal modes after equal those before
#   fail MESSAGE / e2e_finish   count failures; exit status of the script
set -u

zemta=${ZEMTA:?path of the built program}
data=${ZEMTA_TEST_DATA:-}
if ! command -v tmux >/dev/null; then
  echo "SKIP: tmux is not installed"
  exit 0
fi

# Box lines, shades and blocks need a UTF-8 terminal.
export LANG=${LANG:-C.UTF-8}
e2e_work=$(mktemp -d)
e2e_socket="zemta-$$"
e2e_session=""
e2e_failures=0

e2e_tmux() { tmux -u -L "$e2e_socket" -f /dev/null "$@"; }
trap 'e2e_tmux kill-server 2>/dev/null; rm -rf "$e2e_work"' EXIT

fail() {
  echo "FAIL: $*"
  e2e_failures=$((e2e_failures + 1))
}

e2e_finish() {
  [ "$e2e_failures" -eq 0 ] && echo "all checks passed"
  exit $((e2e_failures > 0))
}

# Polls COMMAND... every 50 ms until it succeeds or SECONDS pass.
e2e_poll() {
  local seconds=$1
  shift
  local tries=$((seconds * 20)) i
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# Starts COMMAND... in a new 80x25 pane. The pane first prints a marker line
# on the shell's screen and saves `stty -a`; when COMMAND ends its status
# goes to $e2e_work/NAME.status, `stty -a` to NAME.after, and "ENDED" is
# printed, so tests can check the screen and modes the program left behind.
e2e_start() {
  local name=$1
  shift
  e2e_start_line "$name" '"$@"' "$@"
}

e2e_start_line() {
  e2e_session=$1
  local line=$2
  shift 2
  local script="$e2e_work/$e2e_session.sh"
  {
    echo 'cd "$1"; shift'
    echo "echo 'SHELL SCREEN BEFORE THE PROGRAM'"
    echo "stty -a >'$e2e_work/$e2e_session.before'"
    echo "$line"
    echo "status=\$?"
    echo "stty -a >'$e2e_work/$e2e_session.after'"
    echo "echo \"ENDED \$status\""
    echo "echo \$status >'$e2e_work/$e2e_session.status'"
    echo "exec sleep 600"
  } >"$script"
  e2e_tmux new-session -d -x 80 -y 25 -s "$e2e_session" "${E2E_SHELL:-bash}" "$script" "$e2e_work" "$@"
}

e2e_screen() { e2e_tmux capture-pane -p -t "$e2e_session"; }

# The screen with colours and attributes as escape sequences.
e2e_screen_sgr() { e2e_tmux capture-pane -p -e -t "$e2e_session"; }

# Row N (1..25) of the screen.
e2e_row() { e2e_screen | sed -n "${1}p"; }

e2e_shows() { e2e_screen | grep -qF -- "$1"; }
e2e_row_is() { [ "$(e2e_row "$1")" = "$2" ]; }
e2e_row_has() { e2e_row "$1" | grep -qF -- "$2"; }
e2e_row_lacks() { ! e2e_row_has "$@"; }

# Row of the settings box holding TEXT (a label and its value).
e2e_menu_row() { printf '         \u2551 %-57s \u2551' "$1"; }

# Esc clears the field being edited on menu row ROW; nothing more is sent
# until the row shows LABEL alone. The program takes Esc and a key that
# follows within its escape delay as that key with Alt held.
e2e_clear_field() {
  e2e_keys Escape
  e2e_poll 10 e2e_row_is "$1" "$(e2e_menu_row "$2")" && return 0
  fail "row $1 is not '$2' alone after Esc:"
  e2e_screen
  return 1
}

e2e_wait_for() {
  if e2e_poll "${2:-10}" e2e_shows "$1"; then return 0; fi
  fail "waited in vain for '$1'; the screen:"
  e2e_screen
  return 1
}

e2e_ended() { [ -s "$e2e_work/$e2e_session.status" ]; }

# Waits for the command to end and prints its exit status ("none" when it
# did not end in time).
e2e_wait_end() {
  if e2e_poll "${1:-10}" e2e_ended; then
    cat "$e2e_work/$e2e_session.status"
  else
    echo none
  fi
}

e2e_keys() { e2e_tmux send-keys -t "$e2e_session" "$@"; }
e2e_type() { e2e_tmux send-keys -t "$e2e_session" -l -- "$1"; }

# The process id of the program running in the pane (the shell's child).
e2e_program_pid() {
  local shell
  shell=$(e2e_tmux display-message -p -t "$e2e_session" '#{pane_pid}')
  pgrep -P "$shell" | head -n 1
}

# The process id of the process named NAME among the pane's descendants
# (the program under a pipeline or a wrapper), or nothing.
e2e_descendant() {
  local pids pid
  pids=$(e2e_tmux display-message -p -t "$e2e_session" '#{pane_pid}')
  while [ -n "$pids" ]; do
    local next=""
    for pid in $pids; do
      [ "$(cat /proc/"$pid"/comm 2>/dev/null)" = "$1" ] && { echo "$pid"; return 0; }
      next="$next $(pgrep -P "$pid" | tr '\n' ' ')"
    done
    pids=$(echo $next)
  done
  return 1
}

# True when the terminal modes after the program equal those before it.
e2e_modes_kept() {
  diff "$e2e_work/$e2e_session.before" "$e2e_work/$e2e_session.after" >/dev/null
}

# Checks what an ended program must leave: its exit status, the modes, the
# shell's screen back (the marker printed before it), the cursor shown and
# no colour left switched on.
e2e_check_restored() {
  local expected=$1 status
  status=$(e2e_wait_end 10)
  [ "$status" = "$expected" ] || fail "exit status $status, expected $expected"
  e2e_modes_kept || {
    fail "stty -a differs after the program:"
    diff "$e2e_work/$e2e_session.before" "$e2e_work/$e2e_session.after"
  }
  e2e_wait_for "ENDED $expected" 5 || return
  e2e_shows "SHELL SCREEN BEFORE THE PROGRAM" || fail "the shell's screen did not come back"
  [ "$(e2e_tmux display-message -p -t "$e2e_session" '#{cursor_flag}')" = 1 ] ||
    fail "the cursor is hidden after the program"
  e2e_screen_sgr | grep "ENDED" | grep -q $'\e\[' && fail "colours still on after the program"
  return 0
}
