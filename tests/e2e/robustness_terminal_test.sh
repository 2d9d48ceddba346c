#!/usr/bin/env bash
# Hostile input in a real terminal. A custom message of control bytes is
# refused in one escaped line, never obeyed by the terminal; control keys
# typed into the message prompt never reach the message, and a letter typed
# in UTF-8 is its code page 437 letter. SIGTERM and SIGHUP, while a
# picture is made and while the menu waits, leave the terminal restored,
# the depth map untouched and no file changed but the picture.
source "$(dirname "$0")/lib.sh"

maps="$e2e_work/maps"
mkdir -p "$maps"
printf '\r\n\r\n' >"$maps/FLAT.RAW"
awk 'BEGIN { for (i = 0; i < 400000; i++) printf "000000001111111122222222333333330000000000\r\n" }' \
  >"$maps/BIG.RAW"

snapshot() { (cd "$maps" && find . -mindepth 1 -printf '%y %p %s\n' | sort && md5sum ./*.RAW); }

# A message of ESC "[2J", BEL, SO, ^A, BS, CR and LF: refused before the
# program takes the terminal, in one line that shows each as \xHH; the
# shell's screen is not cleared and no picture is written.
message=$'\e[2J\a\x0e\x01\b\r\n'
e2e_start glyphs "$zemta" "$maps/FLAT.RAW" "$e2e_work/GLYPHS.3D" -w30 "-c$message"
e2e_check_restored 2
# The line is longer than the pane: read with its wrapped rows joined.
e2e_tmux capture-pane -p -J -t glyphs |
  grep -qxF "zemta: '-c\x1b[2J\x07\x0e\x01\x08\x0d\x0a': a message cannot hold the control character \x1b" ||
  fail "no escaped line refusing the message: $(e2e_screen)"
[ ! -e "$e2e_work/GLYPHS.3D" ] || fail "a picture was written for a refused message"

# Control keys typed at the message prompt: Esc clears, the others (^G,
# ^A, Tab, ^L) are ignored. Letters typed in UTF-8 are code page 437's (é
# 130, ß 225), and one it lacks (the euro) is not taken; the picture shows
# only the letters.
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
    e2e_type "CDé€EFß"
    e2e_poll 10 e2e_row_has 23 "ABCDéEFß " || fail "row 23 is '$(e2e_row 23)', not the letters typed"
    e2e_keys Enter
  fi
  e2e_wait_for "Selection:" && e2e_keys c
  if e2e_wait_for "Press Any Key to Continue..."; then
    e2e_row 1 | grep -q '^ABCDéEFßABCDéEFß' || fail "row 1 is '$(e2e_row 1)', not the typed letters"
  fi
  e2e_keys a
  e2e_wait_for "successfully saved" && e2e_keys b
  e2e_wait_for "Selection:" && e2e_keys q
fi
e2e_check_restored 0
if [ -s "$e2e_work/TYPED.3D" ]; then
  # The saved picture holds é and ß as their codes, and replays in full:
  # the header line and the map's two rows, all of the message's letters.
  LC_ALL=C grep -q -a $'\x82' "$e2e_work/TYPED.3D" && LC_ALL=C grep -q -a $'\xe1' "$e2e_work/TYPED.3D" ||
    fail "é and ß are not in the file as code page 437 bytes"
  shown=$("${ZEMTA_VIEW:?path of zemta-view}" --text - "$e2e_work/TYPED.3D" | sed $'s/\e\\[[0-9;]*m//g')
  [ "$(printf '%s\n' "$shown" | wc -l)" -eq 3 ] || fail "the typed-message picture replays as: $shown"
  others=$(printf '%s\n' "$shown" | tail -n +2 | LC_ALL=C.UTF-8 sed 's/[ABCDéEFß ]//g' | tr -d '\n')
  [ -z "$others" ] || fail "characters other than the typed letters in the picture: '$others'"
else
  fail "the typed-message picture was not written"
fi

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
