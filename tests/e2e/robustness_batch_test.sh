#!/usr/bin/env bash
# Bad inputs and failing outputs in a batch run without a terminal: each
# ends with exit status 1 and its error text on the standard error, and no
# file but the output changes. A map from process substitution works like a
# file, and a custom message's control bytes go to the file as they are.
set -u
zemta=${ZEMTA:?path of the built program}
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# No controlling terminal: the program runs headless.
run() { timeout 30 setsid -w "$zemta" "$@" </dev/null >"$work/stdout" 2>"$work/stderr"; }

# Every file and directory under the work area with its checksum, leaving
# out the run's own stdout and stderr.
snapshot() {
  (cd "$work" && find . -mindepth 1 ! -name stdout ! -name stderr -printf '%y %p %l\n' | sort &&
    find . -type f ! -name stdout ! -name stderr -exec md5sum {} + | sort)
}

# The rows of a picture: its lines that do not continue a row, less the header.
rows() { LC_ALL=C grep -c -v $'^\e\\[A' "$1" | awk '{ print $1 - 1 }'; }

mkdir "$work/maps" "$work/pictures"
printf '0000\r\n0110\r\n0220\r\n0000\r\n' >"$work/maps/map.raw"
printf 'an older picture' >"$work/pictures/old.3d"
ln -s map.raw "$work/maps/link.raw"

# Runs the program and checks the exit status, that the standard error is
# exactly the error text and that nothing in the work area changed.
expect_error() {
  local message=$1
  shift
  local before after status
  before=$(snapshot)
  run "$@"
  status=$?
  after=$(snapshot)
  [ "$status" -eq 1 ] || fail "$*: exit status $status, expected 1"
  [ "$(cat "$work/stderr")" = "zemta: $message" ] ||
    fail "$*: standard error is '$(cat "$work/stderr")', expected 'zemta: $message'"
  [ "$before" = "$after" ] || {
    fail "$*: files changed:"
    diff <(echo "$before") <(echo "$after")
  }
  [ ! -s "$work/stdout" ] || fail "$*: something went to the standard output"
}

input_error="ERROR: Unable to Open Input file."
output_error="ERROR: Unable to Open Output file."
write_error="ERROR: Unable to write to Output file."

expect_error "$input_error" "$work/maps/missing.raw" "$work/pictures/new.3d"
expect_error "$input_error" "$work/maps" "$work/pictures/new.3d"
expect_error "$input_error" "$work/maps/" "$work/pictures/old.3d"
expect_error "$output_error" "$work/maps/map.raw" "$work/no/such/dir/new.3d"
expect_error "$output_error" "$work/maps/map.raw" "$work/pictures"
expect_error "$output_error" "$work/maps/map.raw" "$work/maps/map.raw"
expect_error "$output_error" "$work/maps/map.raw" "$work/maps/link.raw"
expect_error "$output_error" "$work/maps/link.raw" "$work/maps/../maps/map.raw"
[ -e /dev/full ] && expect_error "$write_error" "$work/maps/map.raw" /dev/full
# A map that opens but cannot be read: the header is all the output holds.
run /proc/self/mem "$work/pictures/unread.3d"
status=$?
[ "$status" -eq 1 ] || fail "unreadable map: exit status $status, expected 1"
[ "$(cat "$work/stderr")" = "zemta: ERROR: Reading Input  file." ] ||
  fail "unreadable map: standard error is '$(cat "$work/stderr")'"
[ "$(od -An -c "$work/pictures/unread.3d" | tr -s ' ')" = " 033 [ 4 0 m 033 [ 2 J 033 [ 1 m \r \n" ] ||
  fail "unreadable map: the output is not just the header"
rm -f "$work/pictures/unread.3d"

# A map from process substitution gives the same rows as the file.
before=$(snapshot)
run <(printf '0000\r\n0110\r\n0220\r\n0000\r\n') "$work/pictures/piped.3d" -w40
status=$?
[ "$status" -eq 0 ] || fail "process substitution: exit status $status ($(cat "$work/stderr"))"
run "$work/maps/map.raw" "$work/pictures/file.3d" -w40
[ "$(rows "$work/pictures/piped.3d")" = 4 ] || fail "process substitution gave $(rows "$work/pictures/piped.3d") rows"
[ "$(rows "$work/pictures/file.3d")" = 4 ] || fail "the file gave $(rows "$work/pictures/file.3d") rows"
after=$(snapshot)
changed=$(diff <(echo "$before") <(echo "$after") | grep '^>' | grep -v -e piped.3d -e file.3d)
[ -z "$changed" ] || fail "more than the outputs changed: $changed"
rm -f "$work/pictures/piped.3d" "$work/pictures/file.3d"

# The control bytes of a custom message are written after their colour
# escapes, byte for byte; nothing reaches the standard output.
run "$work/maps/map.raw" "$work/pictures/message.3d" -w30 "-c"$'\e[2J\a\x01\x7f'
status=$?
[ "$status" -eq 0 ] || fail "control message: exit status $status"
for byte in '\e' '\a' '\x01' '\x7f'; do
  count=$(LC_ALL=C grep -a -o $'\e\\[3[0-7]m'"$(printf "$byte")" "$work/pictures/message.3d" | wc -l)
  [ "$count" -gt 0 ] || fail "the message byte $byte is not in the file after a colour"
done
[ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] || fail "the control message run printed something"

[ "$failures" -eq 0 ] && echo "all robustness batch checks passed"
exit $((failures > 0))
