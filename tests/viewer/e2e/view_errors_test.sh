#!/usr/bin/env bash
# zemta-view's errors as a user meets them: a missing or unreadable FILE,
# an output that cannot be written, no FILE or two. Each gives one
# message naming the file and the reason, status 1, and leaves no output
# file and no temporary file behind; an existing output stays as it was.
set -u
view=${ZEMTA_VIEW:?path of the built zemta-view}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect_error STATUS-FILE PATTERN COMMAND...: status 1, one line on stderr
# matching the pattern, nothing on stdout.
expect_error() {
  local pattern=$1
  shift
  timeout 20 "$@" </dev/null >"$work/stdout" 2>"$work/stderr"
  local status=$?
  [ "$status" -eq 1 ] || fail "$*: status $status"
  grep -q -- "$pattern" "$work/stderr" || fail "$*: no '$pattern' in: $(cat "$work/stderr")"
  [ ! -s "$work/stdout" ] || fail "$*: wrote to the standard output"
}

printf '\033[40m\033[2J\033[1m\r\n\033[33mhi\r\n' >"$work/ok.3D"

expect_error "missing.3D: No such file or directory" "$view" "$work/missing.3D"
expect_error "$work: Is a directory" "$view" "$work"
# An unreadable file (root reads everything, so only as another user).
if [ "$(id -u)" -ne 0 ]; then
  printf 'x' >"$work/secret.3D"
  chmod 000 "$work/secret.3D"
  expect_error "secret.3D: Permission denied" "$view" "$work/secret.3D"
fi

# Outputs in a directory that does not exist, or that is a file.
expect_error "nodir/out.png: No such file or directory" "$view" "$work/ok.3D" --png "$work/nodir/out.png"
expect_error "ok.3D/out.html: Not a directory" "$view" "$work/ok.3D" --html "$work/ok.3D/out.html"
expect_error "$work: Is a directory" "$view" "$work/ok.3D" --text "$work"
[ -z "$(ls -A "$work" | grep -v -e '^ok.3D$' -e '^stdout$' -e '^stderr$')" ] || fail "files left: $(ls -A "$work")"

# A full disk: the output is written in place on a device, the write fails.
if [ -w /dev/full ]; then
  expect_error "/dev/full: No space left on device" "$view" "$work/ok.3D" --text /dev/full
  timeout 20 "$view" "$work/ok.3D" >/dev/full 2>"$work/stderr"
  status=$?
  [ "$status" -eq 1 ] || fail "standard output on a full disk: status $status"
  grep -q "standard output: No space left on device" "$work/stderr" || fail "no message for a full standard output"
fi

# A PNG that cannot be made leaves the old file as it was.
printf 'old' >"$work/keep.png"
printf '\033[2J' >"$work/empty.3D"
expect_error "keep.png: the picture has no rows" "$view" "$work/empty.3D" --png "$work/keep.png"
[ "$(cat "$work/keep.png")" = old ] || fail "the old PNG was replaced"
[ -z "$(ls -A "$work" | grep '^\.keep')" ] || fail "a temporary file was left"

# A picture too tall for a PNG is refused by its number of rows; its text
# and page are still made.
awk 'BEGIN { for (i = 0; i < 20000; i++) printf "row %d\r\n", i }' >"$work/tall.3D"
expect_error "tall.png: the picture has 20000 rows, a PNG at most 16384" \
  "$view" "$work/tall.3D" --png "$work/tall.png" --text "$work/tall.txt"
[ ! -e "$work/tall.png" ] || fail "a PNG of a picture too tall was written"
[ "$(wc -l <"$work/tall.txt")" -eq 20000 ] || fail "the text of the tall picture is not 20000 lines"
# A GIF is at most 65535 pixels high, 4095 rows; an ANSImation's GIF at
# most 10000 frames. Neither leaves a file.
expect_error "tall.gif: the picture has 20000 rows, a GIF at most 4095" "$view" "$work/tall.3D" --gif "$work/tall.gif"
awk 'BEGIN { for (i = 0; i <= 10000; i++) printf "frame %d\033[H", i }' >"$work/long.ans"
expect_error "long.gif: the ANSImation has 10001 frames, a GIF at most 10000" \
  "$view" "$work/long.ans" --gif "$work/long.gif"
expect_error "empty.gif: the picture has no rows" "$view" "$work/empty.3D" --gif "$work/empty.gif"
[ ! -e "$work/tall.gif" ] && [ ! -e "$work/long.gif" ] && [ ! -e "$work/empty.gif" ] || fail "a GIF refused was written"

# The command line (its unknown options and missing values are
# view_command_line_test.sh's).
expect_error "no FILE" "$view"
expect_error "more than one FILE" "$view" "$work/ok.3D" "$work/ok.3D"
expect_error "an empty output name" "$view" "$work/ok.3D" --png=

# Success: every output written, all the same rows, no temporary file left.
timeout 20 "$view" "$work/ok.3D" --text "$work/o.txt" --html "$work/o.html" --png "$work/o.png" \
  --gif "$work/o.gif" >"$work/stdout" 2>"$work/stderr" || fail "a good run failed: $(cat "$work/stderr")"
[ -s "$work/o.txt" ] && [ -s "$work/o.html" ] && [ -s "$work/o.png" ] && [ -s "$work/o.gif" ] || fail "an output is missing"
[ ! -s "$work/stdout" ] || fail "with outputs named, the standard output is written"
[ -z "$(ls -A "$work" | grep '^\.o\.')" ] || fail "a temporary file was left: $(ls -A "$work")"
"$view" "$work/ok.3D" | cmp -s - "$work/o.txt" || fail "the text file differs from the standard output"
# The file from the standard input too.
"$view" - <"$work/ok.3D" | cmp -s - "$work/o.txt" || fail "FILE - differs"

[ "$failures" -eq 0 ] && echo "all zemta-view error checks passed"
exit $((failures > 0))
