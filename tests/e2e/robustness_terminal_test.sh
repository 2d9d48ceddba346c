#!/usr/bin/env bash
# Hostile input in a real terminal. A custom message of control bytes is
# drawn as glyphs, never obeyed by the terminal; control keys typed into
# the message prompt never reach the message. SIGTERM and SIGHUP, while a
# picture is made and while the menu waits, leave the terminal restored,
# the depth map untouched and no file changed but the picture.
source "$(dirname "$0")/lib.sh"

maps="$e2e_work/maps"
mkdir -p "$maps"
printf '\r\n\r\n' >"$maps/FLAT.RAW"
awk 'BEGIN { for (i = 0; i < 400000; i++) printf "000000001111111122222222333333330000000000\r\n" }' \
  >"$maps/BIG.RAW"

snapshot() { (cd "$maps" && find . -mindepth 1 -printf '%y %p %s\n' | sort && md5sum ./*.RAW); }

# A message of ESC "[2J", BEL, SO, ^A, BS, CR and LF: in the file as bytes,
# on the terminal as the glyphs of those codes, the screen not cleared.
message=$'\e[2J\a\x0e\x01\b\r\n'
e2e_start glyphs "$zemta" "$maps/FLAT.RAW" "$e2e_work/GLYPHS.3D" -w30 "-c$message"
if e2e_wait_for "Press Any Key to Continue..."; then
  strip="←[2J•♫☺◘♪◙"
  [ "$(e2e_row 1)" = "$strip$strip$strip" ] || fail "row 1 is '$(e2e_row 1)', not the message's glyphs"
  [ "$(e2e_row 2)" = "$strip$strip$strip" ] || fail "row 2 is '$(e2e_row 2)', not the message's glyphs"
  [ -z "$(e2e_row 3)" ] || fail "a third picture row: '$(e2e_row 3)'"
fi
e2e_keys a
e2e_wait_for "successfully saved" && e2e_keys b
e2e_check_restored 0
# The ESC column's escape, the ESC itself, a bold change when the colours
# differ in brightness, then the "[" column's escape and its "[".
LC_ALL=C grep -q -a -E $'\e\\[3[0-7]m\e(\e\\[[01]m)?\e\\[3[0-7]m\\[' "$e2e_work/GLYPHS.3D" ||
  fail "the message's ESC is not in the file as a byte"

# Control keys typed at the message prompt: Esc clears, the others (^G,
# ^A, Tab, ^L) are ignored; the picture shows only the letters.
e2e_start typed "$zemta" "$maps/FLAT.RAW"
if e2e_wait_for "Selection:"; then
  e2e_keys 2
  e2e_wait_for "Please Input Path and Filename for Output File."
  e2e_clear_field 5 "2) Output file:"
  e2e_type "$e2e_work/TYPED.3D"
  e2e_keys Enter
  e2e_wait_for "Selection:" && e2e_keys 7
  e2e_wait_for "Select a character type:" && e2e_type 13 && e2e_keys Enter
  if e2e_wait_for "Type Message"; then
    e2e_type X
    e2e_poll 10 e2e_row_has 23 "X" || fail "X did not show in the message field"
    e2e_keys Escape
    e2e_poll 10 e2e_row_lacks 23 "X" || fail "Esc did not clear the message field"
    e2e_type AB
    e2e_keys C-g C-a Tab C-l
    e2e_type CDEFG
    e2e_keys Enter
  fi
  e2e_wait_for "Selection:" && e2e_keys c
  if e2e_wait_for "Press Any Key to Continue..."; then
    e2e_row 1 | grep -q '^ABCDEFGABCDEFG' || fail "row 1 is '$(e2e_row 1)', not the typed letters"
  fi
  e2e_keys a
  e2e_wait_for "successfully saved" && e2e_keys b
  e2e_wait_for "Selection:" && e2e_keys q
fi
e2e_check_restored 0
[ -s "$e2e_work/TYPED.3D" ] || fail "the typed-message picture was not written"

# Waits until the picture is being drawn: the screen fills with glyphs.
generating() { e2e_screen | grep -q '[░▒▓█]'; }

# Sends SIGNAL in STATE and checks the end: the status 128 + the signal, the
# terminal restored, the maps and every other file as they were.
signal_case() {
  local name=$1 signal=$2 status=$3 state=$4
  local before after
  before=$(snapshot)
  local ready=0
  case $state in
    generating)
      e2e_start "$name" "$zemta" "$maps/BIG.RAW" "$e2e_work/$name.3d"
      e2e_poll 10 generating && ready=1
      ;;
    menu)
      e2e_start "$name" "$zemta" "$maps/BIG.RAW"
      e2e_wait_for "Selection:" && ready=1
      ;;
    menu-generating)
      e2e_start "$name" "$zemta" "$maps/BIG.RAW"
      if e2e_wait_for "Selection:"; then
        e2e_keys 2
        e2e_wait_for "Please Input Path and Filename for Output File."
        e2e_clear_field 5 "2) Output file:"
        e2e_type "$e2e_work/$name.3d"
        e2e_keys Enter
        e2e_wait_for "Selection:" && e2e_keys c && e2e_poll 10 generating && ready=1
      fi
      ;;
  esac
  if [ "$ready" -ne 1 ]; then
    fail "$name: the program never reached the state '$state'"
    return
  fi
  kill "-$signal" "$(e2e_program_pid)"
  e2e_check_restored "$status"
  after=$(snapshot)
  [ "$before" = "$after" ] || {
    fail "$name: the maps changed:"
    diff <(echo "$before") <(echo "$after")
  }
}

# The menu's default output lies in the working directory, the panes' own:
# it must stay as it was.
default_output="$e2e_work/DEFAULT.3D"
default_before=$(stat -c '%Y %s' "$default_output" 2>/dev/null || echo none)

signal_case term-generating TERM 143 generating
signal_case hup-generating HUP 129 generating
signal_case term-menu TERM 143 menu
signal_case hup-menu HUP 129 menu
signal_case term-menu-generating TERM 143 menu-generating
signal_case hup-menu-generating HUP 129 menu-generating
[ "$(stat -c '%Y %s' "$default_output" 2>/dev/null || echo none)" = "$default_before" ] ||
  fail "the DEFAULT.3D in the working directory changed"

e2e_finish
