#!/usr/bin/env bash
# Frames as tall as the screen: a frame of 24 rows under the header line
# (with the focusing marks, or 80 columns wide, more than the 25 lines) must
# not leave a row of its own above the frames after it, nor lose one of its
# rows off the top. zemta-view reads every frame from the screen as the
# frame leaves it, so each must come back with its own rows, no more; cat
# into a real terminal must show the last frame and nothing of the frames
# before; and the preview's marks must stand alone on their line.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/frame_maps.sh"
zemta_view=${ZEMTA_VIEW:?path of zemta-view}
work=$e2e_work
cd "$work" || exit 1

# Frames of 24, 10, 24 and 5 rows, 17 columns: what 30 columns show. Every
# row is raised at 3 over 6 columns that move with the row and the frame,
# its first row too, so that a row left over from another frame, or one
# lost, puts the frame's rows out of step with the map.
make_frame_map "24 10 24 5" 17 '(c >= 1 + (r * 2 + f * 5) % 10 && c < 7 + (r * 2 + f * 5) % 10) ? 3 : 0' >tall.raw

want_rows=$(frame_rows tall.raw | tr '\n' ' ')
for options in "-w79" "-w79 -fy" "-w80" "-w80 -fy" "-w60 -s255 -fy" "-w30 -s255"; do
  # shellcheck disable=SC2086  # the options are words
  "$zemta" tall.raw tall.3d $options --seed 4 </dev/null || fail "$options: zemta failed"
  "$zemta_view" --reveal=map tall.3d >tall-reveal.raw || fail "$options: the reveal failed"
  got_rows=$(frame_rows tall-reveal.raw | tr '\n' ' ')
  [ "$got_rows" = "$want_rows" ] || fail "$options: the frames read back have $got_rows rows, the map's $want_rows"
  # Every raised cell of the map is at depth 3.
  read -r share _ < <(frame_agreement tall.raw tall-reveal.raw 0 raised)
  awk -v s="$share" 'BEGIN { exit !(s >= 0.95) }' || fail "$options: $share of the raised cells read back raised"
done

# The file through a real terminal: the last frame's five rows under the
# blank header line, and nothing left of the tall frames before it.
"$zemta" tall.raw tall.3d -w79 --seed 4 </dev/null || fail "zemta failed"
iconv -f CP437 -t UTF-8 tall.3d >tall.utf8
# The file ends where the last row does: the shell's next line is below it.
e2e_start_line cat 'cat tall.utf8; echo'
if e2e_wait_for "ENDED 0"; then
  screen=$(e2e_screen)
  [ -z "$(sed -n 1p <<<"$screen" | tr -d ' ')" ] || fail "the header line shows a row: $screen"
  for row in 2 3 4 5 6; do
    [ -n "$(sed -n "${row}p" <<<"$screen" | tr -d ' ')" ] || fail "row $row of the last frame is blank: $screen"
  done
  [ "$(sed -n 7p <<<"$screen")" = "ENDED 0" ] || fail "the last frame is not five rows under the header: $screen"
  left=$(sed -n '8,$p' <<<"$screen" | tr -d ' \n')
  [ -z "$left" ] || fail "rows of the frames before are left below the last: $screen"
fi

# The preview with the marks: a 24-row frame moves the screen up, and the
# frames after it draw their marks where its first row was.
e2e_start preview "$zemta" tall.raw tall.3d -w79 -fy --seed 4
if e2e_wait_for "Press Any Key to Continue..."; then
  marks=$(e2e_row 1)
  [[ "$marks" =~ ^\ +X(\ +X)+$ ]] || fail "the marks' line holds more than the marks: '$marks'"
fi
e2e_keys a
e2e_wait_for "successfully saved" && e2e_keys b
e2e_check_restored 0

e2e_finish
