#!/usr/bin/env bash
# One session at the settings menu in a real 80x25 terminal (a detached tmux
# pane): the screen as a person sees it, then a new palette, a character set
# and a custom message, a picture created and checked on disk, and Q.
set -u
zemta=${ZEMTA:?path of the built program}
data=${ZEMTA_TEST_DATA:?path of the test data}
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 0; }

# The box characters need a UTF-8 terminal.
export LANG=${LANG:-C.UTF-8}
work=$(mktemp -d)
socket="zemta-menu-$$"
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmx kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

screen() { tmx capture-pane -p -t menu; }
cursor() { tmx display-message -p -t menu '#{cursor_x},#{cursor_y}'; }

# Waits until the pane shows the text, up to ten seconds.
wait_for() {
  local i
  for ((i = 0; i < 100; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "waited in vain for '$1'"
  screen
  return 1
}

# Waits until the pane no longer shows the text.
wait_gone() {
  local i
  for ((i = 0; i < 100; i++)); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "'$1' stayed on the screen"
  return 1
}

# Types literal text; Esc is sent on its own so that it is not taken as the
# start of a key sequence.
type_text() { tmx send-keys -t menu -l -- "$1"; }
key() {
  tmx send-keys -t menu "$1"
  sleep 0.2
}

printf '0000000000\r\n0001111000\r\n0012222100\r\n0001111000\r\n0000000000\r\n' >"$work/Map.raw"
input="$work/Map.raw"
output="$work/Picture.3d"

# The exit status is kept by a shell around the program: tmux alone does not
# always report it for a program built with the sanitizers.
tmx new-session -d -x 80 -y 25 -s menu bash -c '"$0"; echo $? >"$1"' "$zemta" "$work/status"
tmx set-option -t menu remain-on-exit on >/dev/null

# The settings screen with the defaults, cell for cell, the cursor on the
# blank after "Selection:".
wait_for "Selection:" || exit 1
sleep 0.3
[ "$(screen)" = "$(cat "$data/menu_default_screen.txt")" ] || {
  fail "the default settings screen differs"
  diff <(screen) "$data/menu_default_screen.txt"
}
[ "$(cursor)" = "44,22" ] || fail "the selection cursor stands at $(cursor), not column 45 of row 23"

# Input and output names, typed in mixed case: shown upper-cased.
key 1
wait_for "Please Input Path and Filename for Input File." || exit 1
key Escape
type_text "$input"
key Enter
wait_for "Selection:" || exit 1
key 2
wait_for "Please Input Path and Filename for Output File." || exit 1
key Escape
type_text "$output"
key Enter
wait_for "Selection:" || exit 1
upper_input=$(printf '%s' "$input" | tr a-z A-Z)
screen | grep -qF "1) Input file: $upper_input" || fail "input name not shown upper-cased"

# Palette 4, from the pop-up.
key 3
wait_for "Select a palette:" || exit 1
screen | grep -qF "8) Alpine Meadow" || fail "palette list incomplete"
[ "$(cursor)" = "48,22" ] || fail "palette field at $(cursor), not column 49 of row 23"
type_text 4
key Enter
wait_for "3) Palette: Water" || exit 1

# Character set 13 asks for the message.
key 7
wait_for "Select a character type:" || exit 1
[ "$(cursor)" = "51,22" ] || fail "character-set field at $(cursor), not column 52 of row 23"
type_text 13
key Enter
wait_for "Type Message (7 to 20 letters):" || exit 1
[ "$(cursor)" = "46,22" ] || fail "message field at $(cursor), not column 47 of row 23"
type_text "Hi There"
key Enter
wait_for "7) Character Types: Custom" || exit 1

# The width fields, clamped: 100 becomes 80, then 50 as typed.
key 4
key Escape
type_text 100
key Enter
wait_for "4) View Width: 80" || exit 1
key 4
key BSpace
key BSpace
type_text 50
key Enter
wait_for "4) View Width: 50" || exit 1

# Create, with the lower-case key.
key c
wait_for "Press Any Key to Continue..." || exit 1
key Space
wait_for "successfully saved." || exit 1
upper_output=$(printf '%s' "$output" | tr a-z A-Z)
screen | grep -qF "$upper_output successfully saved.  Press Any Key..." ||
  fail "the success message does not name the output file"
key Space
wait_for "Selection:" || exit 1
screen | grep -qF "3) Palette: Water" || fail "palette lost after creating"
screen | grep -qF "7) Character Types: Custom" || fail "character set lost after creating"

# The picture on disk, under the name as typed.
if [ ! -s "$output" ]; then
  fail "no picture written at $output"
else
  header=$(head -c 13 "$output" | od -An -c | tr -s ' ')
  [ "$header" = " 033 [ 4 0 m 033 [ 2 J 033 [ 1 m" ] || fail "header is '$header'"
  lines=$(tr -cd '\n' <"$output" | wc -c)
  [ "$lines" -ge 6 ] || fail "only $lines lines in the picture"
  # Water draws colours 1, 9, 3, 11, 7 and 9: only blue, cyan and grey escapes.
  others=$(grep -ao $'\e\[3[0-9]m' "$output" | sort -u | grep -vxF -e $'\e[34m' -e $'\e[36m' -e $'\e[37m' | wc -l)
  [ "$others" -eq 0 ] || fail "colours outside the Water palette in the picture"
  # The characters of the picture are the message's letters.
  letters=$(tail -n +2 "$output" | sed $'s/\e\\[[0-9]*[mAC]//g' | tr -d '\r\n' | tr -d 'Hi There' | wc -c)
  [ "$letters" -eq 0 ] || fail "characters other than the message's in the picture"
  longest=$(awk '{ if (length($0) > m) m = length($0) } END { print m }' "$output")
  [ "$longest" -le 79 ] || fail "a line of $longest bytes passes the save width"
fi

# Q ends the program, which clears the screen and exits with status 0.
key Q
for ((i = 0; i < 100; i++)); do
  [ "$(tmx display-message -p -t menu '#{pane_dead}')" = 1 ] && break
  sleep 0.1
done
[ "$(tmx display-message -p -t menu '#{pane_dead}')" = 1 ] || fail "the program did not end on Q"
status=$(cat "$work/status" 2>/dev/null)
[ "$status" = 0 ] || fail "exit status $status after Q"

[ "$failures" -eq 0 ] && echo "menu session passed"
exit $((failures > 0))
