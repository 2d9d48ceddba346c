#!/usr/bin/env bash
# Bad inputs and failing outputs in a batch run without a terminal: each
# ends with exit status 1 and its error text on the standard error, and no
# file but the output changes. A map from process substitution works like a
# file, and a custom message with control bytes is refused, status 2.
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
# the error text followed by the file as opened and the reason, and that
# nothing in the work area changed.
expect_error() {
  local message=$1 detail=$2
  shift 2
  local before after status
  before=$(snapshot)
  run "$@"
  status=$?
  after=$(snapshot)
  [ "$status" -eq 1 ] || fail "$*: exit status $status, expected 1"
  [ "$(cat "$work/stderr")" = "zemta: $message ($detail)" ] ||
    fail "$*: standard error is '$(cat "$work/stderr")', expected 'zemta: $message ($detail)'"
  [ "$before" = "$after" ] || {
    fail "$*: files changed:"
    diff <(echo "$before") <(echo "$after")
  }
  [ ! -s "$work/stdout" ] || fail "$*: something went to the standard output"
}

input_error="ERROR: Unable to Open Input file."
output_error="ERROR: Unable to Open Output file."
write_error="ERROR: Unable to write to Output file."

expect_error "$input_error" "$work/maps/missing.raw: No such file or directory" "$work/maps/missing.raw" "$work/pictures/new.3d"
expect_error "$input_error" "$work/maps: Is a directory" "$work/maps" "$work/pictures/new.3d"
expect_error "$input_error" "$work/maps/: Is a directory" "$work/maps/" "$work/pictures/old.3d"
expect_error "$output_error" "$work/no/such/dir/new.3d: No such file or directory" "$work/maps/map.raw" "$work/no/such/dir/new.3d"
expect_error "$output_error" "$work/pictures: Is a directory" "$work/maps/map.raw" "$work/pictures"
expect_error "$output_error" "$work/maps/map.raw: it is the input file" "$work/maps/map.raw" "$work/maps/map.raw"
expect_error "$output_error" "$work/maps/link.raw: it is the input file" "$work/maps/map.raw" "$work/maps/link.raw"
expect_error "$output_error" "$work/maps/../maps/map.raw: it is the input file" "$work/maps/link.raw" "$work/maps/../maps/map.raw"
[ -e /dev/full ] && expect_error "$write_error" "/dev/full: No space left on device" "$work/maps/map.raw" /dev/full
# A write error stops the picture at once: an endless map on a full disk
# ends with one message, as does a pipe whose reader has gone.
if [ -e /dev/full ]; then
  timeout 20 setsid "$zemta" <(yes 0000111122223333) /dev/full </dev/null >"$work/stdout" 2>"$work/stderr"
  status=$?
  [ "$status" -eq 1 ] || fail "endless map on /dev/full: exit status $status, expected 1"
  [ "$(grep -c 'Unable to write' "$work/stderr")" -eq 1 ] || fail "endless map on /dev/full: $(wc -l <"$work/stderr") messages"
fi
timeout 20 setsid bash -c '"$0" /dev/stdin /dev/stdout < <(yes 0000111122223333) 2>"$1" | head -c1 >/dev/null; exit "${PIPESTATUS[0]}"' "$zemta" "$work/stderr" </dev/null
status=$?
[ "$status" -eq 1 ] || fail "pipe closed early: exit status $status, expected 1"
[ "$(cat "$work/stderr")" = "zemta: $write_error (/dev/stdout: Broken pipe)" ] || fail "pipe closed early: '$(cat "$work/stderr")'"

# A relative name is shown as given: it is the working directory's.
expect_error "$input_error" "no-such-map.raw: No such file or directory" no-such-map.raw "$work/pictures/new.3d"
# A map that opens but cannot be read: the picture is not kept, and an
# older picture of that name stays as it was.
cp "$work/pictures/old.3d" "$work/pictures/unread.3d"
run /proc/self/mem "$work/pictures/unread.3d"
status=$?
[ "$status" -eq 1 ] || fail "unreadable map: exit status $status, expected 1"
[ "$(cat "$work/stderr")" = "zemta: ERROR: Reading Input  file. (/proc/self/mem: Input/output error)" ] ||
  fail "unreadable map: standard error is '$(cat "$work/stderr")'"
[ "$(cat "$work/pictures/unread.3d")" = "an older picture" ] || fail "unreadable map: the older picture changed"
[ -z "$(find "$work/pictures" -name '.unread.3d.*')" ] || fail "unreadable map: a temporary file was left"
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

# A custom message with control bytes is refused in one line, status 2,
# before anything is written: neither a new picture nor an older one of the
# name changes.
for name in message.3d old.3d; do
  before=$(snapshot)
  run "$work/maps/map.raw" "$work/pictures/$name" -w30 "-c"$'\e[2J\a\x01\x7f'
  status=$?
  after=$(snapshot)
  [ "$status" -eq 2 ] || fail "control message: exit status $status, expected 2"
  [ "$(cat "$work/stderr")" = "zemta: '-c\x1b[2J\x07\x01\x7f': a message cannot hold the control character \x1b" ] ||
    fail "control message: standard error is '$(cat "$work/stderr")'"
  [ "$before" = "$after" ] || fail "control message: files changed"
  [ ! -s "$work/stdout" ] || fail "control message: something went to the standard output"
done

[ "$failures" -eq 0 ] && echo "all robustness batch checks passed"
exit $((failures > 0))
