#!/usr/bin/env bash
# "-" stands for the standard input as a map or picture name and for the
# standard output as an output name, in zemta (the command line; the menu
# in front_door_test), zemta-map (its picture and -o) and zemta-view (its
# file and --text, --png, --html): each gives the same bytes as the files
# do, and a file named "-" in the working directory is neither read nor
# written. Every run is without a terminal.
set -u
zemta=${ZEMTA:?path of zemta}
zemta_map=${ZEMTA_MAP:?path of zemta-map}
zemta_view=${ZEMTA_VIEW:?path of zemta-view}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd "$work" || exit 1

# A file named "-" that nothing may touch.
printf 'not to be read or written' >-
untouched() { [ "$(cat ./-)" = "not to be read or written" ] || fail "$1: the file named - changed"; }
# Compares two files that must be the same bytes.
same() { cmp -s "$1" "$2" || fail "$3: $1 and $2 differ"; }
headless() { timeout 30 setsid -w "$@"; }

printf '0000000000\r\n0001111000\r\n0012222100\r\n0001111000\r\n' >map.raw
printf 'P2\n8 4\n9\n0 0 0 0 0 0 0 0\n0 0 9 9 9 9 0 0\n0 0 9 9 9 9 0 0\n0 0 0 0 0 0 0 0\n' >picture.pgm

# zemta: a seeded picture by file names, then with "-" for either name.
headless "$zemta" map.raw by-name.3d --seed 11 </dev/null || fail "zemta by name failed"
headless "$zemta" - - --seed 11 <map.raw >both.3d || fail "zemta - - failed"
headless "$zemta" - in.3d --seed 11 <map.raw || fail "zemta - in.3d failed"
headless "$zemta" map.raw - --seed 11 </dev/null >out.3d || fail "zemta map.raw - failed"
[ -s by-name.3d ] || fail "zemta wrote no picture by name"
for picture in both.3d in.3d out.3d; do same by-name.3d "$picture" "zemta with -"; done
# A map read from the standard input can be a picture, as a file can.
headless "$zemta" picture.pgm from-picture.3d --seed 11 </dev/null || fail "zemta picture.pgm failed"
headless "$zemta" - - --seed 11 <picture.pgm >piped-picture.3d || fail "zemta - - of a picture failed"
same from-picture.3d piped-picture.3d "zemta with a picture on the standard input"
untouched zemta

# zemta-map: the picture and -o.
headless "$zemta_map" picture.pgm -o by-name.raw </dev/null || fail "zemta-map by name failed"
headless "$zemta_map" - -o - <picture.pgm >both.raw || fail "zemta-map - -o - failed"
headless "$zemta_map" picture.pgm -o- </dev/null >joined.raw || fail "zemta-map -o- failed"
[ -s by-name.raw ] || fail "zemta-map wrote no map by name"
same by-name.raw both.raw "zemta-map with -"
same by-name.raw joined.raw "zemta-map -o-"
untouched zemta-map

# zemta-view: the file and each output.
headless "$zemta_view" by-name.3d --text by-name.txt --html by-name.html --png by-name.png </dev/null ||
  fail "zemta-view by name failed"
headless "$zemta_view" - <by-name.3d >plain.txt || fail "zemta-view - failed"
same by-name.txt plain.txt "zemta-view - to the standard output"
for kind in text html png; do
  headless "$zemta_view" - "--$kind" - <by-name.3d >"dash.$kind" || fail "zemta-view --$kind - failed"
done
same by-name.txt dash.text "zemta-view --text -"
same by-name.png dash.png "zemta-view --png -"
# The page's title is the file's name: the same file by name both times.
headless "$zemta_view" by-name.3d --html - </dev/null >dash-named.html || fail "zemta-view --html - failed"
same by-name.html dash-named.html "zemta-view --html -"
# One output on the standard output, the others in files.
headless "$zemta_view" by-name.3d --png - --text mixed.txt </dev/null >mixed.png || fail "zemta-view mixed failed"
same by-name.png mixed.png "zemta-view --png - beside --text FILE"
same by-name.txt mixed.txt "zemta-view --text FILE beside --png -"
# Two outputs cannot share it.
headless "$zemta_view" by-name.3d --text - --html - </dev/null >two.out 2>two.err
status=$?
[ "$status" -eq 1 ] || fail "zemta-view with two outputs on -: status $status, expected 1"
[ "$(cat two.err)" = "zemta-view: only one output can be the standard output (-)" ] ||
  fail "zemta-view with two outputs on -: '$(cat two.err)'"
[ ! -s two.out ] || fail "zemta-view with two outputs on - wrote something"
untouched zemta-view

[ "$failures" -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
