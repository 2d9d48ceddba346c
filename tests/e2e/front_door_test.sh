#!/usr/bin/env bash
# The program's front door in a real 80x25 terminal (a tmux pane) and
# without one: empty names with the terminal as the standard stream are
# refused with the open error box, while a file on the standard input still
# works; names with control bytes show as glyphs in the boxes and escaped on
# the standard error; --help, --version and "-h | cat"; TERM=dumb.
source "$(dirname "$0")/lib.sh"

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
printf '0000000000\r\n0001111000\r\n0012222100\r\n0001111000\r\n0000000000\r\n' >"$e2e_work/map.raw"

# --- Empty names with the terminal as the standard stream -----------------

e2e_start menu "$zemta"
e2e_wait_for "Selection:" || e2e_finish
e2e_keys 1
e2e_wait_for "Please Input Path and Filename for Input File." || e2e_finish
e2e_clear_field 4 "1) Input file:"
e2e_keys Enter
e2e_wait_for "Selection:" || e2e_finish
e2e_keys C
e2e_wait_for "ERROR: Unable to Open Input file." || e2e_finish
e2e_keys Space
e2e_wait_for "Selection:" || e2e_finish
# A real map, and an empty output name: the output error box.
e2e_keys 1
e2e_wait_for "Please Input Path and Filename for Input File." || e2e_finish
e2e_type "$e2e_work/map.raw"
e2e_keys Enter
e2e_wait_for "1) Input file: $e2e_work/map.raw" || e2e_finish
e2e_keys 2
e2e_wait_for "Please Input Path and Filename for Output File." || e2e_finish
e2e_clear_field 5 "2) Output file:"
e2e_keys Enter
e2e_wait_for "Selection:" || e2e_finish
e2e_keys C
e2e_wait_for "ERROR: Unable to Open Output file." || e2e_finish
e2e_keys Space
e2e_wait_for "Selection:" || e2e_finish
e2e_keys Q
e2e_check_restored 0

# A file as the standard input: the empty input name reads it, and so
# does "-".
for name in "" -; do
  session=piped${name:+-dash}
  picture="$e2e_work/$session.3d"
  e2e_start "$session" bash -c 'exec "$0" <"$1"' "$zemta" "$e2e_work/map.raw"
  e2e_wait_for "Selection:" || e2e_finish
  e2e_keys 1
  e2e_wait_for "Please Input Path and Filename for Input File." || e2e_finish
  e2e_clear_field 4 "1) Input file:"
  [ -n "$name" ] && e2e_type "$name"
  e2e_keys Enter
  e2e_wait_for "1) Input file: $name " || e2e_finish
  e2e_keys 2
  e2e_wait_for "Please Input Path and Filename for Output File." || e2e_finish
  e2e_clear_field 5 "2) Output file:"
  e2e_type "$picture"
  e2e_keys Enter
  e2e_wait_for "2) Output file: $picture" || e2e_finish
  e2e_keys C
  e2e_wait_for "Press Any Key to Continue..." || e2e_finish
  e2e_keys Space
  e2e_wait_for "successfully saved." || e2e_finish
  e2e_keys Space
  e2e_wait_for "Selection:" || e2e_finish
  e2e_keys Q
  e2e_check_restored 0
  [ "$(tr -cd '\n' <"$picture" | wc -c)" -ge 6 ] ||
    fail "the map from the standard input named '$name' did not make a picture"
done
[ ! -e "$e2e_work/-" ] || fail "a file named - was made"

# --- Names with control bytes ---------------------------------------------

# The success box quotes the output name: ESC, BEL and CR in it show as the
# glyphs of code page 437 (U+2190, U+2022, U+266A) and set no title.
odd="$e2e_work/O"$'\e]0;PWNED\a\r'".3d"
e2e_start odd "$zemta" "$e2e_work/map.raw" "$odd"
e2e_wait_for "Press Any Key to Continue..." || e2e_finish
e2e_keys Space
e2e_wait_for "successfully saved." || e2e_finish
e2e_row 23 | grep -qF "/O←]0;PWNED•♪.3D successfully saved." ||
  fail "the name's control bytes are not shown as glyphs: $(e2e_row 23)"
[ "$(e2e_tmux display-message -p -t odd '#{pane_title}')" != PWNED ] ||
  fail "a name set the terminal's title"
e2e_keys Space
e2e_check_restored 0
[ -s "$odd" ] || fail "no picture under the name with control bytes"

# Without a terminal the error goes to the standard error: nothing of a
# name may reach it as a control byte.
timeout 20 setsid -w "$zemta" "$e2e_work/no"$'\e[2J\r'"such.raw" "$e2e_work/x.3d" </dev/null \
  >/dev/null 2>"$e2e_work/stderr"
status=$?
[ "$status" -eq 1 ] || fail "a missing map with an odd name ended with $status"
grep -qF "ERROR: Unable to Open Input file." "$e2e_work/stderr" || fail "no input error on stderr"
[ "$(tr -d '\n' <"$e2e_work/stderr" | tr -d '\040-\176' | wc -c)" -eq 0 ] ||
  fail "control bytes on the standard error: $(od -c "$e2e_work/stderr" | head -5)"

# --- Help and version -----------------------------------------------------

version=$(sed -n 's/^project(zemta VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"
[ "$("$zemta" --version)" = "zemta $version" ] || fail "--version prints '$("$zemta" --version)'"
"$zemta" --version >/dev/null || fail "--version does not end with status 0"
# Help through a pipe: both pages as plain text, no key prompts, at once,
# from a terminal as from none.
timeout 20 setsid -w "$zemta" --help </dev/null >"$e2e_work/help.txt" 2>&1 ||
  fail "--help without a terminal failed"
e2e_start help bash -c '"$0" -h | cat >"$1"' "$zemta" "$e2e_work/pane-help.txt"
e2e_check_restored 0
for out in help.txt pane-help.txt; do
  head -2 "$e2e_work/$out" | grep -qx "Command line: ZEMTA <infile> <outfile> \[-p, -w, -s, -f, -t, -c\]" ||
    fail "$out does not start with the command line"
  [ "$(wc -l <"$e2e_work/$out")" -eq 46 ] || fail "$out has $(wc -l <"$e2e_work/$out") lines, not 46"
  grep -q "Press Any Key" "$e2e_work/$out" && fail "$out has a key prompt"
  LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$e2e_work/$out" && fail "$out holds control bytes"
done
cmp -s "$e2e_work/help.txt" "$e2e_work/pane-help.txt" || fail "-h | cat differs from --help"
# Whatever follows -h is not read as names, and a help that cannot be
# written is a run-time error.
(cd "$e2e_work" && timeout 20 setsid -w "$zemta" -h map.raw HELP.3D </dev/null >/dev/null 2>&1) ||
  fail "-h with names after it failed"
[ ! -e "$e2e_work/HELP.3D" ] || fail "-h with names after it made a picture"
if [ -e /dev/full ]; then
  timeout 20 setsid -w "$zemta" -h </dev/null >/dev/full 2>"$e2e_work/full.err"
  status=$?
  [ "$status" = 101 ] || fail "-h to a full disk ended with $status, not 101"
  [ "$(cat "$e2e_work/full.err")" = "Runtime error 101 at ShowUsage." ] ||
    fail "-h to a full disk said '$(cat "$e2e_work/full.err")'"
fi

# --help on the terminal is the two pages of -h.
e2e_start pages "$zemta" --help
e2e_wait_for "Press Any Key to Continue..." || e2e_finish
e2e_shows "-p : Set palette" || fail "--help page 1 is not the first page of -h"
e2e_keys Space
e2e_wait_for "-f : Fusion Xs" || e2e_finish
e2e_keys Space
e2e_check_restored 0

# --- A terminal that cannot show the menu ---------------------------------

e2e_start dumb env TERM=dumb "$zemta"
e2e_wait_for "ENDED" || e2e_finish
[ "$(cat "$e2e_work/dumb.status")" = 2 ] || fail "TERM=dumb menu ended with $(cat "$e2e_work/dumb.status")"
# One line (wrapped by the pane, joined again here).
e2e_tmux capture-pane -p -J -t dumb | grep -qxF 'zemta: the settings menu cannot be shown: the terminal type "dumb" has no cursor addressing; give an input and an output name to generate without one' ||
  fail "no one-line message naming the terminal type"
e2e_modes_kept || fail "TERM=dumb changed the terminal modes"
# Batch generation works there as without a terminal.
e2e_start dumbbatch env TERM=dumb "$zemta" "$e2e_work/map.raw" "$e2e_work/dumb.3d"
e2e_wait_for "ENDED" || e2e_finish
[ "$(cat "$e2e_work/dumbbatch.status")" = 0 ] || fail "TERM=dumb batch ended with $(cat "$e2e_work/dumbbatch.status")"
[ -s "$e2e_work/dumb.3d" ] || fail "TERM=dumb batch wrote no picture"

e2e_finish
