#!/usr/bin/env bash
# The README's commands, run as it shows them, without a terminal (setsid),
# in a scratch folder that holds copies of the programs in "build/": the
# example map and the picture made from it, the bundled map from another
# directory, the standard streams as "-", every zemta-view command of
# "Viewing a result" (the reveal's map of the example too), and the version. Each command is looked up in the
# README first, so that the test fails when the README shows something
# else; the user's files stay out of build/.
set -u
zemta=${ZEMTA:?path of the built program}
zemta_view=${ZEMTA_VIEW:-$(dirname "$zemta")/zemta-view}
readme="$(cd "$(dirname "$0")/../.." && pwd)/README.md"
source_dir=$(dirname "$readme")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/build" "$work/elsewhere"
cp "$zemta" "$work/build/zemta"
cp "$zemta_view" "$work/build/zemta-view"
cp "${ZEMTA_MAP:-$(dirname "$zemta")/zemta-map}" "$work/build/zemta-map"
cp "$(dirname "$zemta")/YIN_YANG.RAW" "$work/build/"
programs() { (cd "$work/build" && md5sum ./* | sort); }
copied=$(programs)

# Runs a README command (without its "$ ") in the scratch folder, headless.
shown() { grep -qF -- "$1" "$readme" || fail "the README no longer shows: $1"; }
run() { (cd "$work" && timeout 60 setsid -w bash -c "$1" </dev/null); }

# The quick start after its "make": a map of words, its picture and the
# picture shown again, all in the folder the commands run in.
quick_commands=$(sed -n '/^## Quick start/,/^## /p' "$readme" | sed -n 's/^\$ //p')
[ "$(head -1 <<<"$quick_commands" | cut -d' ' -f1)" = make ] || fail "the quick start does not begin with make"
[ "$(grep -c . <<<"$quick_commands")" -ge 4 ] || fail "the quick start shows too few commands"
while IFS= read -r command; do
  [ -n "$command" ] || continue
  run "{ $command"$'\n'"} >>quick.out 2>>quick.err" || fail "failed: $command ($(cat "$work/quick.err"))"
done < <(tail -n +2 <<<"$quick_commands")
[ ! -s "$work/quick.err" ] || fail "the quick start printed errors: $(cat "$work/quick.err")"
[ -s "$work/hi.raw" ] && [ -z "$(tr -d '0123456789\r\n' <"$work/hi.raw")" ] || fail "hi.raw is not a map of digits"
[ -n "$(tr -d '0\r\n' <"$work/hi.raw")" ] || fail "hi.raw holds no raised letters"
[ "$(grep -c $'\r$' "$work/hi.3d")" -ge 10 ] || fail "hi.3d is not a picture"
[ "$(grep -c . "$work/quick.out")" -ge 10 ] || fail "zemta-view showed too little of hi.3d"

# The example map: 20 lines of 60 depths, 0, 2 and 4.
awk_command=$(sed -n '/^\$ awk/,/square.raw$/p' "$readme" | sed 's/^\$ //')
[ -n "$awk_command" ] || fail "no awk example in the README"
run "$awk_command" || fail "the awk example failed"
[ "$(wc -l <"$work/square.raw")" -eq 20 ] || fail "the example map is not 20 lines"
[ "$(tr -d '\r\n024' <"$work/square.raw" | wc -c)" -eq 0 ] || fail "the example map holds other depths"
[ "$(head -1 "$work/square.raw" | tr -d '\r\n' | wc -c)" -eq 60 ] || fail "the example map is not 60 wide"

command='build/zemta square.raw square.3d -p10 -fy'
shown "\$ $command"
run "$command" || fail "'$command' failed"
# The header, the fusion line, then 20 rows (each split into file lines).
[ -s "$work/square.3d" ] || fail "no square.3d in the current directory"
sed -n 2p "$work/square.3d" | grep -q '^ *X *X *X *X'$'\r''$' || fail "no fusion line in square.3d"

# From another directory: the bundled map beside the program, the picture
# where the command runs.
command='cd /tmp && "$OLDPWD/build/zemta" YIN_YANG.RAW yin_yang.3d   # written to /tmp'
shown "\$ $command"
run "${command//\/tmp/$work/elsewhere}" || fail "the example from another directory failed"
[ -s "$work/elsewhere/yin_yang.3d" ] || fail "the picture was not written in the other directory"

# The standard streams as "-".
command="printf '000000\\r\\n011110\\r\\n000000\\r\\n' | build/zemta - - -w40 > strip.3d"
shown "\$ $command"
run "$command" || fail "the pipe example failed"
[ "$(tr -cd '\n' <"$work/strip.3d" | wc -c)" -ge 4 ] || fail "the pipe example wrote too little"

# Every command of "Viewing a result", on the picture made above.
view_commands=$(sed -n '/^## Viewing a result/,/^## /p' "$readme" | sed -n 's/^\$ //p')
[ "$(grep -c . <<<"$view_commands")" -ge 6 ] || fail "the README's viewing section shows too few commands"
grep -v -q '^build/zemta-view ' <<<"$view_commands" && fail "a viewing command is not zemta-view's"
while IFS= read -r command; do
  [ -n "$command" ] || continue
  # On a line of its own, so that its comment ends with the line.
  run "{ $command"$'\n'"} >>view.out 2>>view.err" || fail "failed: $command ($(cat "$work/view.err"))"
done <<<"$view_commands"
[ ! -s "$work/view.err" ] || fail "the viewing commands printed errors: $(cat "$work/view.err")"
# The picture as text twice (on its own and through less), then the files.
[ "$(grep -c 'X' "$work/view.out")" -ge 2 ] || fail "the picture did not reach the standard output as text"
[ "$(head -c 8 "$work/square.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "square.png is no PNG"
cmp -s "$work/square.png" "$work/copy.png" || fail "the PNG through - differs from square.png"
grep -qi '<html' "$work/square.html" || fail "square.html is no web page"
[ -s "$work/square.txt" ] && [ "$(wc -l <"$work/square.txt")" -ge 20 ] || fail "square.txt is not the picture's text"
# The reveal's map: a row for each of the 20 map lines, the depths 0, 2 and 4.
[ "$(wc -l <"$work/square-depth.raw")" -eq 20 ] || fail "square-depth.raw does not have the map's 20 rows"
[ "$(tr -d '\r\n024' <"$work/square-depth.raw" | wc -c)" -le 20 ] || fail "square-depth.raw is not the map's depths"
[ "$(sed -n 10p "$work/square-depth.raw" | tr -d '\r' | cut -c 30-34)" = 44444 ] || fail "the square's middle is not revealed at depth 4"

[ "$(programs)" = "$copied" ] || fail "the examples changed or added files in build/: $(ls "$work/build")"

# The version the README names is the project's.
version=$(sed -n 's/^project(zemta VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
shown "prints \"zemta $version\""
[ "$("$zemta" --version)" = "zemta $version" ] || fail "--version is not zemta $version"

[ "$failures" -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
