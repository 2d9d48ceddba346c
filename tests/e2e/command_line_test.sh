#!/usr/bin/env bash
# zemta's command line as a user meets it: a table of command lines run
# without a terminal (setsid), each with its exit status, its whole
# standard error and whether the picture is written. Arguments that are
# ignored or numbers that cannot be read give one warning line each and the
# same picture as without them; an option where the output name belongs is
# refused with status 2 and nothing written. On a terminal (a tmux pane)
# the warnings are written before the program's screen and stay on the
# shell's screen after it, the program's screen left clean.
source "$(dirname "$0")/lib.sh"

map="$e2e_work/map.raw"
out="$e2e_work/out.3d"
program_dir=$(dirname "$zemta")
for ((i = 0; i < 8; i++)); do printf '0000000000001111111111222222222211111111110000000000\r\n'; done >"$map"
cd "$e2e_work" || exit 1

# check STATUS STDERR WRITTEN ARGUMENT...: the run's exit status, its
# standard error with lines joined by "|" ("" for none), and yes or no for
# whether $out exists afterwards.
check() {
  local status=$1 err=$2 written=$3
  shift 3
  rm -f "$out"
  timeout 20 setsid -w "$zemta" "$@" </dev/null >stdout 2>stderr
  local got=$?
  local what="zemta ${*#"$e2e_work/"}"
  [ "$got" -eq "$status" ] || fail "$what: status $got, not $status"
  [ "$(paste -sd '|' stderr)" = "$err" ] || fail "$what: stderr '$(paste -sd '|' stderr)', not '$err'"
  [ ! -s stdout ] || fail "$what: wrote to the standard output"
  if [ "$written" = yes ]; then
    [ -s "$out" ] || fail "$what: no picture written"
  else
    [ ! -e "$out" ] || fail "$what: a picture was written"
  fi
}

missing="(zemta <infile> <outfile> [options])"
check 0 "" yes "$map" "$out" -w60 -P3 -fy -fno -s$'$'50 --seed 7 --title=T -c
check 0 "zemta: '-w': no number; the default is used|zemta: ignoring '60'" yes "$map" "$out" -w 60
check 0 "zemta: ignoring '--width=60'" yes "$map" "$out" --width=60
check 0 "zemta: ignoring '--sed'|zemta: ignoring '42'" yes "$map" "$out" --sed 42
check 0 "zemta: ignoring '-x'|zemta: ignoring 'more.3d'" yes "$map" "$out" -x more.3d
check 0 "zemta: ignoring '-fmaybe': not yes or no" yes "$map" "$out" -fmaybe
check 0 "zemta: '-wX': not a number; the default is used" yes "$map" "$out" -wX
check 0 "zemta: '-p\\x1b[2J': not a number; the default is used" yes "$map" "$out" -p$'\e[2J'
check 0 "zemta: ignoring '--seed=abc': not a number from 0 to 4294967295" yes "$map" "$out" --seed=abc
check 2 "zemta: the output name is missing: '-w60' is an option $missing" no "$map" -w60
check 2 "zemta: the output name is missing: '-W60' is an option $missing" no "$map" -W60 "$out"
check 2 "zemta: the output name is missing: '--seed' is an option $missing" no "$map" --seed 42 "$out"
check 2 "zemta: the output name is missing: '--title=x' is an option $missing" no "$map" --title=x
check 2 "zemta: the output name is missing: '-fy' is an option $missing" no "$map" -fy
check 2 "zemta: the output name is missing: '--help' is an option $missing" no "$map" --help
for name in -w60 -W60 -fy --help; do
  [ ! -e "$name" ] && [ ! -e "$program_dir/$name" ] || fail "a file named $name was written"
done

# An option first is no map name, and a long option zemta does not know is
# a mistake wherever it stands first; a first argument that is neither is
# the map's name, as ever: here it is not found.
check 2 "zemta: the map name is missing: '-w60' is an option $missing" no -w60 "$out" -p3
check 2 "zemta: the map name is missing: '--seed' is an option $missing" no --seed 5 "$map" "$out"
check 2 "zemta: unknown option '--width=60' $missing" no --width=60 "$map" "$out"
check 2 "zemta: unknown option '--bogus' $missing" no --bogus
timeout 20 setsid -w "$zemta" -x "$out" -p3 extra </dev/null >stdout 2>stderr
status=$?
[ "$status" -eq 1 ] || fail "zemta -x OUT: status $status, not 1"
[ "$(head -n 1 stderr)" = "zemta: ignoring 'extra'" ] || fail "zemta -x OUT extra: '$(head -n 1 stderr)'"
grep -q "ERROR: Unable to Open Input file.*-x: No such file or directory" stderr ||
  fail "zemta -x OUT: no input error: $(cat stderr)"

# What is ignored changes nothing: the same seed makes the same picture.
pictures() {
  timeout 20 setsid -w "$zemta" "$map" "$e2e_work/$1" --seed 5 "${@:2}" </dev/null >/dev/null 2>&1
}
pictures plain.3d -p4 -fy
pictures ignored.3d -p4 --width=60 -fy -x -fmaybe --seed=abc
cmp -s plain.3d ignored.3d || fail "ignored arguments changed the picture"
pictures wide.3d
pictures unread.3d -w -wX 60
cmp -s wide.3d unread.3d || fail "a width that is not a number is not the default"

# --- On a terminal ---------------------------------------------------------

e2e_start warned "$zemta" "$map" "$out" --width=60 -wX
e2e_wait_for "Press Any Key to Continue..." || e2e_finish
e2e_shows "zemta:" && fail "a warning on the program's screen: $(e2e_screen | grep zemta:)"
e2e_keys Space
e2e_wait_for "successfully saved." || e2e_finish
e2e_shows "zemta:" && fail "a warning on the program's screen: $(e2e_screen | grep zemta:)"
e2e_keys Space
e2e_check_restored 0
[ -s "$out" ] || fail "no picture written on the terminal"
# After the run the shell's screen holds the warnings, whole, after the
# marker line and before the end.
shell=$(e2e_screen | sed -n '/SHELL SCREEN BEFORE THE PROGRAM/,/ENDED 0/p')
[ "$(echo "$shell" | sed -n 2,3p)" = "zemta: ignoring '--width=60'
zemta: '-wX': not a number; the default is used" ] || fail "the warnings are not on the shell's screen: $shell"

rm -f "$out"
e2e_start refused "$zemta" "$map" -w60
e2e_check_restored 2
e2e_tmux capture-pane -p -J -t refused | grep -qxF "zemta: the output name is missing: '-w60' is an option $missing" ||
  fail "no missing output name on the terminal: $(e2e_screen)"
[ ! -e "$out" ] && [ ! -e "$program_dir/-w60" ] || fail "a picture was written on the terminal"

e2e_finish
