#!/usr/bin/env bash
# A frame map in a real terminal and in the viewer: the preview draws every
# frame from the top of the screen, a shorter frame blanking what the frame
# before left below it, and zemta-view reads the file as one frame per
# frame of the map.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/frame_maps.sh"
zemta_view=${ZEMTA_VIEW:?path of zemta-view}

# Frames of 10, 20 and 4 rows, a plateau of depth 3 moving right.
map="$e2e_work/FRAMES.RAW"
make_frame_map "10 20 4" 50 '(r > 1 && c >= 8 * f && c < 8 * f + 12) ? 3 : 0' >"$map"

out="$e2e_work/FRAMES.3D"
e2e_start frames "$zemta" "$map" "$out" -w60 --steady --seed 9
if e2e_wait_for "Press Any Key to Continue..."; then
  screen=$(e2e_screen)
  # The last frame's four rows at the top, nothing under them down to the
  # prompt: not scrolled on under the frames before, none of the second
  # frame's rows left over.
  for row in 1 2 3 4; do
    [ -n "$(sed -n "${row}p" <<<"$screen" | tr -d ' ')" ] || fail "row $row of the last frame is blank: $screen"
  done
  for row in $(seq 5 24); do
    [ -z "$(sed -n "${row}p" <<<"$screen" | tr -d ' ')" ] || fail "row $row still shows a frame: $screen"
  done
fi
e2e_keys a
e2e_wait_for "successfully saved" && e2e_keys b
e2e_check_restored 0

# The viewer's page of an ANSImation holds one element per frame.
"$zemta_view" "$out" --html "$e2e_work/frames.html" || fail "zemta-view could not read the ANSImation"
frames=$(grep -o '<pre class="picture frame' "$e2e_work/frames.html" | wc -l)
[ "$frames" = 3 ] || fail "zemta-view read $frames frames, not 3"
# Its text is the last frame: four rows under the header line.
"$zemta_view" "$out" --text "$e2e_work/frames.txt" || fail "zemta-view --text failed"
rows=$(sed 's/\x1b\[[0-9;]*m//g' "$e2e_work/frames.txt" | grep -c '[^ ]')
[ "$rows" = 4 ] || fail "zemta-view --text shows $rows rows, not the last frame's 4"

e2e_finish
