#!/usr/bin/env bash
# Each program carries only the libraries it uses: zemta-view no ncurses
# at all, and none of the picture and font libraries of its own (those that
# ldd lists come with libansilove, through libgd); zemta-map no ncurses and
# no ansilove. What a program needs is read from the program itself
# (readelf's NEEDED, ldd for everything it loads) and, in a Ninja build,
# from the link line the build gives it.
# Arguments: the build directory; ZEMTA, ZEMTA_MAP and ZEMTA_VIEW name the
# programs.
set -u
build=$1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
command -v readelf >/dev/null || { echo "SKIP: readelf is not installed"; exit 0; }

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
loaded() { ldd "$1" | awk '{print $1}'; }
# The link line of `target` in build.ninja (static libraries and -l flags).
link_line() {
  awk -v target="build $1:" 'index($0, target) == 1 { found = 1 } found && /LINK_LIBRARIES/ { print; exit }' \
    "$build/build.ninja"
}

# what (a description) | the list | a pattern it must not match
refuse() {
  local what=$1 list=$2 pattern=$3 hit
  hit=$(grep -E -- "$pattern" <<<"$list" | tr '\n' ' ')
  [ -z "$hit" ] || fail "$what: $hit"
}
# The same, the other way: the list must match (so that the reading works).
expect() {
  local what=$1 list=$2 pattern=$3
  grep -qE -- "$pattern" <<<"$list" || fail "$what: no $pattern in '$(tr '\n' ' ' <<<"$list")'"
}

view_needed=$(needed "$ZEMTA_VIEW")
map_needed=$(needed "$ZEMTA_MAP")
zemta_needed=$(needed "$ZEMTA")
expect "zemta needs" "$zemta_needed" '^libncursesw'
expect "zemta needs" "$zemta_needed" '^libpng'
expect "zemta-map needs" "$map_needed" '^libpng'
expect "zemta-map needs" "$map_needed" '^libfreetype'
expect "zemta-view needs" "$view_needed" '^libansilove'

refuse "zemta-view loads" "$(loaded "$ZEMTA_VIEW")" 'ncurses|tinfo'
refuse "zemta-view needs" "$view_needed" 'ncurses|tinfo|png|jpeg|freetype|fontconfig'
refuse "zemta-map loads" "$(loaded "$ZEMTA_MAP")" 'ncurses|tinfo|ansilove|libgd'
refuse "zemta loads" "$(loaded "$ZEMTA")" 'ansilove|libgd'

if [ -f "$build/build.ninja" ]; then
  view_link=$(link_line zemta-view)
  map_link=$(link_line zemta-map)
  zemta_link=$(link_line zemta)
  expect "zemta-view's link line" "$view_link" 'libzemta_viewer\.a'
  expect "zemta-map's link line" "$map_link" 'libzemta_depthmap\.a'
  expect "zemta's link line" "$zemta_link" 'libzemta_app\.a'
  refuse "zemta-view's link line" "$view_link" \
    'libzemta_(app|console|generation|depthmap)\.a|ncurses|tinfo|png|jpeg|freetype|fontconfig'
  refuse "zemta-map's link line" "$map_link" \
    'libzemta_(app|console|generation|screen|sauce|viewer)\.a|ncurses|tinfo|ansilove'
  refuse "zemta's link line" "$zemta_link" 'libzemta_viewer\.a|ansilove'
else
  echo "no build.ninja: the link lines are not read"
fi

[ "$failures" = 0 ] && echo "PASS"
exit $((failures > 0))
