#!/usr/bin/env bash
# The focusing marks in a real terminal: as many X as fit over the picture
# (two to four), one starting separation apart, centred over the picture's
# width on the screen's first row, the same line as the file's.
source "$(dirname "$0")/lib.sh"

map="$e2e_work/MAP.RAW"
printf '0000011111222220000\r\n0000011111222220000\r\n' >"$map"

# view width | options | the marks' columns on the screen, counted from 1
while IFS='|' read -r width options columns; do
  out="$e2e_work/MARKS-$width.3D"
  # shellcheck disable=SC2086 # the options, one a word
  e2e_start "marks$width" "$zemta" "$map" "$out" -fy "-w$width" $options
  if e2e_wait_for "Press Any Key to Continue..."; then
    row=$(e2e_row 1)
    got=$(awk '{ for (i = 1; i <= length($0); i++) if (substr($0, i, 1) == "X") printf "%s%d", n++ ? " " : "", i }' <<<"$row")
    [ "$got" = "$columns" ] || fail "width $width $options: marks in columns '$got', not '$columns' ('$row')"
  fi
  e2e_keys a
  e2e_wait_for "successfully saved" && e2e_keys b
  e2e_check_restored 0
  # The file's second line is the same marks.
  line=$(sed -n 2p "$out" | tr -d '\r')
  [ "$line" = "${row%"${row##*X}"}" ] || fail "width $width $options: the file's marks '$line' are not the screen's"
done <<'LIST'
79||22 34 46 58
30||3 15 27
55||10 22 34 46
40|-cABCDEFGHIJKLMNOPQRST|10 30
80|--cross-eyed|22 34 46 58
LIST

e2e_finish
