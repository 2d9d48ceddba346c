#!/usr/bin/env bash
# The README's "Depth maps from pictures and words" commands, run as it
# shows them, without a terminal (setsid), from copies of the programs in a
# scratch "build/" folder: the picture made into a map and a stereogram, the
# picture read by zemta itself, and the hidden words.
set -u
zemta=${ZEMTA:?path of zemta}
zemta_map=${ZEMTA_MAP:?path of zemta-map}
readme="$(cd "$(dirname "$0")/../../.." && pwd)/README.md"
if ! command -v convert >/dev/null; then
  echo "SKIP: ImageMagick's convert makes the example picture (bash scripts/setup.sh imagemagick)"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/build"
cp "$zemta" "$work/build/zemta"
cp "$zemta_map" "$work/build/zemta-map"

# The section's commands, in order, without their "$ ".
commands=$(sed -n '/^## Depth maps from pictures and words/,/^## /p' "$readme" | sed -n 's/^\$ //p')
[ "$(printf '%s\n' "$commands" | grep -c .)" -ge 5 ] || fail "the README section shows too few commands"
while IFS= read -r command; do
  [ -n "$command" ] || continue
  (cd "$work" && timeout 60 setsid -w bash -c "$command" </dev/null >"$work/out" 2>"$work/err") ||
    fail "failed: $command ($(cat "$work/err"))"
done <<<"$commands"

# A map of digits with CR LF lines, its rows starting far; the pictures
# made from it and from the picture itself have one file row per map row.
for map in DOME.RAW HELLO.RAW; do
  [ -s "$work/build/$map" ] || { fail "no $map"; continue; }
  [ -z "$(tr -d '0123456789\r\n' <"$work/build/$map")" ] || fail "$map holds more than digits"
  [ "$(grep -c $'\r$' "$work/build/$map")" -eq "$(wc -l <"$work/build/$map")" ] || fail "$map lines do not end in CR LF"
  [ -z "$(cut -c1 "$work/build/$map" | tr -d '0\n')" ] || fail "a row of $map does not start far"
done
[ "$(head -1 "$work/build/HELLO.RAW" | tr -d '\r\n' | wc -c)" -eq 52 ] || fail "HELLO.RAW is not 60 - 7 - 1 wide"
[ "$(tr -d '0\r\n' <"$work/build/HELLO.RAW" | tr -d 1234 | wc -c)" -eq 0 ] || fail "HELLO.RAW goes past depth 4"
[ -s "$work/build/DOME.3D" ] || fail "no DOME.3D"
[ -s "$work/build/HELLO.3D" ] || fail "no HELLO.3D"
rows=$(wc -l <"$work/build/DOME.RAW")
[ "$(grep -c $'\r$' "$work/build/DOME.3D")" -gt "$rows" ] || fail "DOME.3D holds fewer rows than its map"

[ "$failures" -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
