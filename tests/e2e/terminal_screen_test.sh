#!/usr/bin/env bash
# How the screen adapts to the terminal: on an 8-colour terminal the bright
# foregrounds are drawn bold; a terminal smaller than 80x25 shows a notice
# until it is resized, and then the screen is drawn whole; the terminal
# going away ends the program.
source "$(dirname "$0")/lib.sh"

map="$e2e_work/MAP.RAW"
printf '0000011111222220000\r\n0000011111222220000\r\n' >"$map"

# TERM=screen has 8 colours: bold, never the bright colour numbers 90..97.
e2e_start eight env TERM=screen "$zemta" "$map" "$e2e_work/EIGHT.3D" -p1
if e2e_wait_for "Press Any Key to Continue..."; then
  sgr=$(e2e_screen_sgr | sed -n '1,2p')
  grep -q $'\e\[1m' <<<"$sgr" || fail "no bold for the bright colours on 8 colours"
  grep -q $'\e\[9[0-7]m\|;9[0-7]m' <<<"$sgr" && fail "bright colour numbers sent to an 8-colour terminal"
  grep -q $'\e\[3[0-7]m' <<<"$sgr" || fail "no colours on 8 colours"
fi
e2e_keys a
e2e_wait_for "successfully saved" && e2e_keys b
e2e_check_restored 0

# Too small: a notice, keys still answer prompts underneath, and a resize to
# 80x25 shows the screen.
e2e_tmux new-session -d -x 60 -y 20 -s small bash -c "\"\$0\" \"\$@\"; echo ENDED \$?; sleep 600" \
  "$zemta" "$map" "$e2e_work/SMALL.3D"
e2e_session=small
if e2e_wait_for "Please make this terminal at least 80 columns by 25 rows."; then
  e2e_shows "Press Any Key" && fail "the screen was drawn into a terminal too small for it"
  e2e_tmux resize-window -t small -x 80 -y 25
  e2e_wait_for "Press Any Key to Continue..." &&
    [ "$(e2e_row 25)" = "Press Any Key to Continue..." ] || fail "the prompt is not on row 25 after the resize"
  e2e_shows "Please make this terminal" && fail "the notice stayed after the resize"
  # A resize larger keeps the screen at the top-left.
  e2e_tmux resize-window -t small -x 100 -y 30
  e2e_poll 5 eval '[ "$(e2e_row 25)" = "Press Any Key to Continue..." ]' ||
    fail "the screen moved in a larger terminal"
fi
e2e_keys a
e2e_wait_for "successfully saved" && e2e_keys b
e2e_wait_for "ENDED 0"

# The terminal goes away (the pane is closed) while the program waits for a
# key: the program ends instead of waiting for ever.
e2e_start gone "$zemta" "$map" "$e2e_work/GONE.3D"
if e2e_wait_for "Press Any Key to Continue..."; then
  pid=$(e2e_program_pid)
  e2e_tmux kill-pane -t gone
  e2e_poll 10 eval '! kill -0 "$pid" 2>/dev/null' || fail "the program outlived its terminal"
fi

e2e_finish
