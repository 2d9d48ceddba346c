#!/usr/bin/env bash
# The README's commands, run as it shows them, without a terminal (setsid),
# from a copy of the program in a scratch "build/" folder: the example map,
# the picture made from it, the same from another directory, the standard
# streams by name, and the version. Each command is looked up in the README
# first, so that the test fails when the README shows something else.
set -u
zemta=${ZEMTA:?path of the built program}
readme="$(cd "$(dirname "$0")/../.." && pwd)/README.md"
source_dir=$(dirname "$readme")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/build" "$work/elsewhere"
cp "$zemta" "$work/build/zemta"
cp "$(dirname "$zemta")/YIN_YANG.RAW" "$work/build/"

# Runs a README command (without its "$ ") in the scratch tree, headless.
shown() { grep -qF -- "$1" "$readme" || fail "the README no longer shows: $1"; }
run() { (cd "$work" && timeout 60 setsid -w bash -c "$1" </dev/null); }

# The example map: 20 lines of 60 depths, 0, 2 and 4.
awk_command=$(sed -n '/^\$ awk/,/SQUARE.RAW$/p' "$readme" | sed 's/^\$ //')
[ -n "$awk_command" ] || fail "no awk example in the README"
run "$awk_command" || fail "the awk example failed"
[ "$(wc -l <"$work/build/SQUARE.RAW")" -eq 20 ] || fail "the example map is not 20 lines"
[ "$(tr -d '\r\n024' <"$work/build/SQUARE.RAW" | wc -c)" -eq 0 ] || fail "the example map holds other depths"
[ "$(head -1 "$work/build/SQUARE.RAW" | tr -d '\r\n' | wc -c)" -eq 60 ] || fail "the example map is not 60 wide"

command='build/zemta SQUARE.RAW SQUARE.3D -p10 -fy'
shown "\$ $command"
run "$command" || fail "'$command' failed"
# The header, the fusion line, then 20 rows (each split into file lines).
[ -s "$work/build/SQUARE.3D" ] || fail "no build/SQUARE.3D"
sed -n 2p "$work/build/SQUARE.3D" | grep -q '^ *X *X *X *X'$'\r''$' || fail "no fusion line in SQUARE.3D"

# From another directory: the map beside the program, the picture where asked.
command='cd /tmp && "$OLDPWD/build/zemta" SQUARE.RAW "$PWD/square.3d"'
shown "\$ $command"
run "${command//\/tmp/$work/elsewhere}" || fail "the example from another directory failed"
[ -s "$work/elsewhere/square.3d" ] || fail "the picture was not written in the other directory"

# The standard streams by name.
command="printf '000000\\r\\n011110\\r\\n000000\\r\\n' | build/zemta /dev/stdin /dev/stdout -w40 > strip.3d"
shown "\$ $command"
run "$command" || fail "the pipe example failed"
[ "$(tr -cd '\n' <"$work/strip.3d" | wc -c)" -ge 4 ] || fail "the pipe example wrote too little"

# The version the README names is the project's.
version=$(sed -n 's/^project(zemta VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
shown "prints \"zemta $version\""
[ "$("$zemta" --version)" = "zemta $version" ] || fail "--version is not zemta $version"

[ "$failures" -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
