#!/usr/bin/env bash
# One session at the settings menu in a real 80x25 terminal (a detached tmux
# pane): the screen as a person sees it, names typed and mended in mixed
# case, a new palette, a character set and a custom message, a picture
# created and checked on disk under the name as typed, and Q. Every wait
# polls the screen for what the last key must bring; nothing sleeps a fixed
# time.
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

# Polls COMMAND... every 20 ms until it succeeds, up to ten seconds.
poll() {
  local i
  for ((i = 0; i < 500; i++)); do
    "$@" && return 0
    sleep 0.02
  done
  return 1
}

shows() { screen | grep -qF -- "$1"; }
row_is() { [ "$(screen | sed -n "${1}p")" = "$2" ]; }
cursor_at() { [ "$(cursor)" = "$1" ]; }
screen_is() { [ "$(screen)" = "$(cat "$1")" ]; }

# Waits until the pane shows the text.
wait_for() {
  poll shows "$1" && return 0
  fail "waited in vain for '$1'"
  screen
  return 1
}

# Waits until row N of the pane is exactly TEXT.
wait_row() {
  poll row_is "$1" "$2" && return 0
  fail "row $1 is not '$2'"
  screen
  return 1
}

# Waits until the cursor stands at X,Y (counted from 0).
wait_cursor() {
  poll cursor_at "$1" && return 0
  fail "the cursor stands at $(cursor), not $1"
  return 1
}

type_text() { tmx send-keys -t menu -l -- "$1"; }
key() { tmx send-keys -t menu "$1"; }

# A menu row inside the box: the label and value, blanks to column 69.
menu_row() { printf '         \u2551 %-57s \u2551' "$1"; }

# Esc clears a field; the next key is sent only once the field shows empty,
# so that the two never reach the program as one Alt key.
clear_field() {
  key Escape
  wait_row "$1" "$(menu_row "$2")"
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
poll screen_is "$data/menu_default_screen.txt" || {
  fail "the default settings screen differs"
  diff <(screen) "$data/menu_default_screen.txt"
}
[ "$(cursor)" = "44,22" ] || fail "the selection cursor stands at $(cursor), not column 45 of row 23"

# Input and output names, typed in mixed case and the input mended: shown,
# kept and opened as typed.
key 1
wait_for "Please Input Path and Filename for Input File." || exit 1
clear_field 4 "1) Input file:"
type_text "${input%w}"
key Enter
wait_for "Selection:" || exit 1
wait_for "1) Input file: ${input%w} " || exit 1
key 1
wait_for "Please Input Path and Filename for Input File." || exit 1
type_text w
key Enter
wait_for "Selection:" || exit 1
wait_for "1) Input file: $input " || fail "the mended input name is not shown as typed"
key 2
wait_for "Please Input Path and Filename for Output File." || exit 1
clear_field 5 "2) Output file:"
type_text "$output"
key Enter
wait_for "Selection:" || exit 1
wait_for "2) Output file: $output " || fail "the output name is not shown as typed"

# Palette 4, from the pop-up.
key 3
wait_for "Select a palette:" || exit 1
screen | grep -qF "8) Alpine Meadow" || fail "palette list incomplete"
wait_cursor "48,22" || fail "palette field not at column 49 of row 23"
type_text 4
key Enter
wait_for "3) Palette: Water" || exit 1

# Character set 13 asks for the message.
key 7
wait_for "Select a character type:" || exit 1
wait_cursor "51,22" || fail "character-set field not at column 52 of row 23"
type_text 13
key Enter
wait_for "Type Message (7 to 20 letters):" || exit 1
wait_cursor "46,22" || fail "message field not at column 47 of row 23"
type_text "Hi There"
key Enter
wait_for "7) Character Types: Custom" || exit 1

# The width fields, clamped: 100 becomes 80, then 50 as typed.
key 4
wait_cursor "28,6" || exit 1
clear_field 7 "4) View Width:"
type_text 100
key Enter
wait_for "4) View Width: 80" || exit 1
key 4
wait_cursor "28,6" || exit 1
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
pane_dead() { [ "$(tmx display-message -p -t menu '#{pane_dead}')" = 1 ]; }
poll pane_dead || fail "the program did not end on Q"
status=$(cat "$work/status" 2>/dev/null)
[ "$status" = 0 ] || fail "exit status $status after Q"

[ "$failures" -eq 0 ] && echo "menu session passed"
exit $((failures > 0))
