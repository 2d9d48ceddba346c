#!/usr/bin/env bash
# The README's "Depth maps from pictures and words" commands, every one, run
# as it shows them, without a terminal (setsid), in a scratch folder that
# holds copies of the programs in "build/": the picture made into a map and
# a stereogram, the picture read by zemta itself and through a pipe, and the
# hidden words. The user's files stay out of build/.
set -u
zemta=${ZEMTA:?path of zemta}
zemta_map=${ZEMTA_MAP:?path of zemta-map}
readme="$(cd "$(dirname "$0")/../../.." && pwd)/README.md"
# The example picture needs ImageMagick's own convert: another program of
# that name would make another picture, or none.
if ! convert -version 2>/dev/null | grep -q ImageMagick; then
  echo "SKIP: ImageMagick's convert makes the example picture, and none is on the PATH (bash scripts/setup.sh imagemagick)"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/build"
cp "$zemta" "$work/build/zemta"
cp "$zemta_map" "$work/build/zemta-map"
programs() { (cd "$work/build" && md5sum ./* | sort); }
copied=$(programs)

# The section's commands, in order, without their "$ ".
commands=$(sed -n '/^## Depth maps from pictures and words/,/^## /p' "$readme" | sed -n 's/^\$ //p')
[ "$(printf '%s\n' "$commands" | grep -c .)" -ge 7 ] || fail "the README section shows too few commands"
while IFS= read -r command; do
  [ -n "$command" ] || continue
  (cd "$work" && timeout 60 setsid -w bash -c "$command" </dev/null >"$work/out" 2>"$work/err") ||
    fail "failed: $command ($(cat "$work/err"))"
done <<<"$commands"

# A map of digits with CR LF lines, its rows starting far; the pictures
# made from it, from the picture itself and through the pipe have one file
# row per map row at least.
for map in dome.raw hello.raw; do
  [ -s "$work/$map" ] || { fail "no $map"; continue; }
  [ -z "$(tr -d '0123456789\r\n' <"$work/$map")" ] || fail "$map holds more than digits"
  [ "$(grep -c $'\r$' "$work/$map")" -eq "$(wc -l <"$work/$map")" ] || fail "$map lines do not end in CR LF"
  [ -z "$(cut -c1 "$work/$map" | tr -d '0\n')" ] || fail "a row of $map does not start far"
done
[ "$(head -1 "$work/hello.raw" | tr -d '\r\n' | wc -c)" -eq 52 ] || fail "hello.raw is not 60 - 7 - 1 wide"
[ "$(tr -d '0\r\n' <"$work/hello.raw" | tr -d 1234 | wc -c)" -eq 0 ] || fail "hello.raw goes past depth 4"
[ -s "$work/hello.3d" ] || fail "no hello.3d"
rows=$(wc -l <"$work/dome.raw")
for picture in dome.3d dome-piped.3d; do
  [ -s "$work/$picture" ] || { fail "no $picture"; continue; }
  [ "$(grep -c $'\r$' "$work/$picture")" -gt "$rows" ] || fail "$picture holds fewer rows than its map"
done
# The same map through the pipe as through the file: as many picture rows
# (the file lines that do not continue a row).
rows_of() { LC_ALL=C grep -c -v $'^\e\\[A' "$1"; }
[ "$(rows_of "$work/dome-piped.3d")" = "$(rows_of "$work/dome.3d")" ] ||
  fail "dome-piped.3d has $(rows_of "$work/dome-piped.3d") rows, dome.3d $(rows_of "$work/dome.3d")"
[ "$(programs)" = "$copied" ] || fail "the examples changed or added files in build/: $(ls "$work/build")"

[ "$failures" -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
