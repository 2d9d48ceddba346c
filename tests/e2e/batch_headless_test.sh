#!/usr/bin/env bash
# The built program run without a terminal, as from cron or a script: it
# generates at once, never waits at a key prompt, and tells success and
# failure apart by its exit status.
set -u
zemta=${ZEMTA:?path of the built program}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# setsid gives the program no controlling terminal, so /dev/tty cannot open.
run() { timeout 20 setsid -w "$zemta" "$@" </dev/null; }

printf '0000\r\n0110\r\n0000\r\n' >"$work/map.raw"
run "$work/map.raw" "$work/out.3d" -p6 -w40 -s60 -fy >"$work/stdout" 2>"$work/stderr"
status=$?
[ "$status" -eq 0 ] || fail "batch run exit status $status"
header=$(head -c 13 "$work/out.3d" | od -An -c | tr -s ' ')
[ "$header" = " 033 [ 4 0 m 033 [ 2 J 033 [ 1 m" ] || fail "header is '$header'"
lines=$(tr -cd '\n' <"$work/out.3d" | wc -c)
[ "$lines" -ge 5 ] || fail "only $lines lines written"
longest=$(awk '{ if (length($0) > m) m = length($0) } END { print m }' "$work/out.3d")
[ "$longest" -le 60 ] || fail "a line of $longest bytes (with CR) passes save width 60"
[ ! -s "$work/stdout" ] || fail "something was written to the standard output"

# A missing map: the error reaches the standard error, the status is 1.
run "$work/missing.raw" "$work/never.3d" >"$work/stdout" 2>"$work/stderr"
status=$?
[ "$status" -eq 1 ] || fail "missing input exit status $status"
grep -q "ERROR: Unable to Open Input file." "$work/stderr" || fail "no input error on stderr"
[ ! -e "$work/never.3d" ] || fail "output created although the input is missing"

# A map from a pipe, the picture to a pipe.
printf '0\r\n0\r\n' | timeout 20 setsid -w "$zemta" /dev/stdin /dev/stdout >"$work/piped.3d" 2>"$work/stderr"
status=$?
[ "$status" -eq 0 ] || fail "piped run exit status $status"
[ "$(tr -cd '\n' <"$work/piped.3d" | wc -c)" -ge 3 ] || fail "piped run wrote too little"

[ "$failures" -eq 0 ] && echo "all batch checks passed"
exit $((failures > 0))
