#!/usr/bin/env bash
# A batch run in a real 80x25 terminal: the picture drawn as it is made, in
# block glyphs and colours, "Press Any Key to Continue..." on row 25, the
# blue success box, and the terminal left as it was found. Then a missing
# input file and "-" for the terminal: the red error box naming the file
# and the reason, the terminal restored, then the same on the standard
# error.
source "$(dirname "$0")/lib.sh"

map_dir="$e2e_work/maps"
mkdir -p "$map_dir"
# Thirty rows: more than a screen, so the prompt comes on the last row.
for ((i = 0; i < 30; i++)); do
  printf '00000000000000000000111111111111111111112222222222000000000000000000000000000000\r\n'
done >"$map_dir/BAND.RAW"

e2e_start batch "$zemta" "$map_dir/BAND.RAW" "$e2e_work/BAND.3D" -w80
if e2e_wait_for "Press Any Key to Continue..."; then
  [ "$(e2e_row 25)" = "Press Any Key to Continue..." ] ||
    fail "row 25 is '$(e2e_row 25)', not the prompt"
  # Character set 1 is shades and blocks; the picture fills rows 1..24.
  picture=$(e2e_screen | sed -n '1,24p')
  echo "$picture" | grep -q '[░▒▓█▀▄▌▐■]' || fail "no block glyphs in the picture"
  echo "$picture" | grep -q '[?_]' && fail "glyphs shown as ? or _ (not UTF-8)"
  wide=0
  while IFS= read -r line; do [ "${#line}" -eq 80 ] && wide=$((wide + 1)); done <<<"$picture"
  [ "$wide" -eq 24 ] || fail "$wide of the 24 picture rows are 80 columns wide"
  # Colours reach the terminal: the picture row carries colour escapes.
  e2e_screen_sgr | sed -n '10p' | grep -q $'\e\[[0-9;]*3[0-7]m\|\e\[[0-9;]*9[0-7]m' ||
    fail "no foreground colours in the picture"
  [ "$(e2e_tmux display-message -p -t batch '#{cursor_x},#{cursor_y}')" = "28,24" ] ||
    fail "the cursor is not after the prompt"
fi

e2e_keys x
if e2e_wait_for "successfully saved.  Press Any Key..."; then
  row=$(e2e_screen | grep -n "successfully saved" | cut -d: -f1)
  e2e_row "$((row - 1))" | grep -q '╔═*╗' || fail "no top line of the success box"
  e2e_row "$row" | grep -q '║ .*BAND.3D successfully saved.  Press Any Key...  ║' ||
    fail "the success message is not inside the box"
  e2e_row "$((row + 1))" | grep -q '╚═*╝' || fail "no bottom line of the success box"
  # White (bright) on blue.
  e2e_screen_sgr | sed -n "${row}p" | grep -q $'\e\[[0-9;]*44[;m]' ||
    fail "the success box is not blue"
  e2e_screen_sgr | sed -n "${row}p" | grep -q $'\e\[[0-9;]*97[;m]' ||
    fail "the success text is not bright white"
fi
e2e_keys y
e2e_check_restored 0
[ -s "$e2e_work/BAND.3D" ] || fail "the picture file was not written"

# A missing input: the red error box with the file and the reason on the
# line beneath the message, a key, and the end with status 1. Once the
# terminal is given back the shell's screen shows the line a run without a
# terminal prints.
e2e_start missing "$zemta" "$map_dir/NO_SUCH.RAW" "$e2e_work/NEVER.3D"
if e2e_wait_for "ERROR: Unable to Open Input file."; then
  row=$(e2e_screen | grep -n "ERROR: Unable to Open Input file." | cut -d: -f1)
  [ "$row" = 23 ] || fail "the error message is on row $row, not 23"
  e2e_screen | sed -n "$((row - 1))p" | grep -q '╔═*╗' || fail "the error box has no top line"
  e2e_row "$((row + 1))" | grep -qF "║ $map_dir/NO_SUCH.RAW: No such file or directory  ║" ||
    fail "the box does not name the file and the reason: '$(e2e_row "$((row + 1))")'"
  e2e_screen | sed -n "$((row + 2))p" | grep -q '╚═*╝' || fail "the error box has no bottom line"
  e2e_screen_sgr | sed -n "${row}p;$((row + 1))p" | grep -c $'\e\[[0-9;]*41[;m]' | grep -qx 2 ||
    fail "the error box is not red on both lines"
fi
e2e_keys Enter
e2e_check_restored 1
[ ! -e "$e2e_work/NEVER.3D" ] || fail "an output file was made for a missing input"
line="zemta: ERROR: Unable to Open Input file. ($map_dir/NO_SUCH.RAW: No such file or directory)"
shell_screen=$(e2e_tmux capture-pane -p -J -t missing)
[ "$(grep -cxF "$line" <<<"$shell_screen")" = 1 ] || fail "the shell's screen does not show '$line' once: $shell_screen"
# Between the shell's line before the program and the end.
grep -A1 -xF "SHELL SCREEN BEFORE THE PROGRAM" <<<"$shell_screen" | grep -qxF "$line" ||
  fail "the error line is not right after the shell's own screen: $shell_screen"

# "-" with the terminal as the standard input, then as the standard output:
# refused as a terminal always is, the box saying so; the standard error,
# a file here, gets the line only after the terminal is given back.
printf '0110\r\n' >"$map_dir/SMALL.RAW"
for case in "input - $e2e_work/NEVER.3D" "output $map_dir/SMALL.RAW -"; do
  read -r stream input output <<<"$case"
  err="$e2e_work/dash-$stream.err"
  e2e_start_line "dash-$stream" '"${@:2}" 2>"$1"' "$err" "$zemta" "$input" "$output"
  title="ERROR: Unable to Open ${stream^} file."
  detail="standard $stream: Inappropriate ioctl for device"
  if e2e_wait_for "$title"; then
    e2e_row 24 | grep -qF "║ $detail  ║" || fail "- as the $stream: row 24 is '$(e2e_row 24)'"
    [ ! -s "$err" ] || fail "- as the $stream: the standard error was written while the screen was shown"
  fi
  e2e_keys Enter
  e2e_check_restored 1
  [ "$(cat "$err")" = "zemta: $title ($detail)" ] || fail "- as the $stream: the standard error is '$(cat "$err")'"
done
[ ! -e "$e2e_work/NEVER.3D" ] || fail "an output file was made for a refused input"

e2e_finish
