#!/usr/bin/env bash
# The picture file as whole processes leave it, without a terminal: two runs
# on one name leave one whole picture; a run ended by a signal or by a file
# size limit leaves an older file as it was and nothing beside it; pipes,
# FIFOs and the standard output are written straight to.
set -u
zemta=${ZEMTA:?path of the built program}
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

export LC_ALL=C
mkdir "$work/maps" "$work/out"
make_map() {  # rows file
  awk -v rows="$1" 'BEGIN { for (i = 0; i < rows; i++) printf "0000111122223333444433332222111100000%d\r\n", i % 5 }' >"$2"
}
rows=20000
make_map "$rows" "$work/maps/map.raw"
# Long enough (some 70 MB of picture) that two runs started together
# overlap for most of their time.
long_rows=100000
make_map "$long_rows" "$work/maps/long.raw"

# What every whole picture of the map is: the header line, then one row per
# map line, each a line of its own followed by lines that go on with it
# (they start by moving up, ESC [A), every line ended by CR LF.
check_picture() {  # label file [rows]
  local label=$1 file=$2 rows=${3:-$rows}
  [ "$(head -n 1 "$file")" = $'\e[40m\e[2J\e[1m\r' ] || fail "$label: no header line"
  local lines starts
  lines=$(tr -cd '\n' <"$file" | wc -c)
  starts=$(grep -c -v $'^\e\\[A' "$file")
  [ "$starts" -eq $((rows + 1)) ] || fail "$label: $((starts - 1)) rows, expected $rows"
  [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$label: does not end with CR LF"
  [ "$(tr -cd '\r' <"$file" | wc -c)" -eq "$lines" ] || fail "$label: a line without its CR"
}

# The names in the output directory.
listing() { ls -A "$work/out" | tr '\n' ' '; }

# Polls until the process has written at least BYTES, for at most 10 s.
wait_written() {  # pid bytes
  local i written
  for ((i = 0; i < 200; i++)); do
    written=$(awk '/^wchar:/ { print $2 }' "/proc/$1/io" 2>/dev/null) || return 1
    [ "${written:-0}" -ge "$2" ] && return 0
    sleep 0.05
  done
  return 1
}

# ---- two runs on one name at the same time: one whole picture, no leftover
for round in 1 2 3; do
  setsid -w "$zemta" "$work/maps/long.raw" "$work/out/both.3d" </dev/null >/dev/null 2>"$work/a.err" &
  a=$!
  setsid -w "$zemta" "$work/maps/long.raw" "$work/out/both.3d" </dev/null >/dev/null 2>"$work/b.err" &
  b=$!
  wait "$a"; status_a=$?
  wait "$b"; status_b=$?
  [ "$status_a" -eq 0 ] && [ "$status_b" -eq 0 ] ||
    fail "two runs, round $round: statuses $status_a and $status_b ($(cat "$work/a.err" "$work/b.err"))"
  check_picture "two runs, round $round" "$work/out/both.3d" "$long_rows"
  [ "$(listing)" = "both.3d " ] || fail "two runs, round $round: the directory holds $(listing)"
done
rm -f "$work/out/both.3d"

# ---- a run ended by a signal mid-picture: the older file stays, nothing beside it
endless() { yes 0000111122223333; }
for signal in TERM HUP KILL; do
  printf 'an older picture' >"$work/out/old.3d"
  chmod 0640 "$work/out/old.3d"
  setsid -w "$zemta" <(endless) "$work/out/old.3d" </dev/null >/dev/null 2>"$work/err" &
  pid=$!
  pids+=("$pid")
  if ! wait_written "$pid" 3000000; then
    fail "SIG$signal: the run wrote nothing within 10 s ($(cat "$work/err"))"
  fi
  kill -s "$signal" "$pid"
  wait "$pid" 2>/dev/null
  status=$?
  [ "$status" -ne 0 ] || fail "SIG$signal: exit status 0 for a picture cut short"
  [ "$(cat "$work/out/old.3d")" = "an older picture" ] || fail "SIG$signal: the older picture changed"
  [ "$(stat -c %a "$work/out/old.3d")" = 640 ] || fail "SIG$signal: the mode changed"
  [ "$(listing)" = "old.3d " ] || fail "SIG$signal: the directory holds $(listing)"
done
pids=()

# ---- a file size limit: one write error, the older file stays, nothing beside it
printf 'an older picture' >"$work/out/old.3d"
(ulimit -f 1024 && exec setsid -w "$zemta" "$work/maps/map.raw" "$work/out/old.3d") </dev/null >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "file size limit: exit status $status, expected 1"
[ "$(cat "$work/err")" = "zemta: ERROR: Unable to write to Output file. ($work/out/old.3d: File too large)" ] ||
  fail "file size limit: standard error is '$(cat "$work/err")'"
[ "$(cat "$work/out/old.3d")" = "an older picture" ] || fail "file size limit: the older picture changed"
[ "$(listing)" = "old.3d " ] || fail "file size limit: the directory holds $(listing)"
rm -f "$work/out/old.3d"

# ---- the standard output as /dev/stdout, to a pipe
setsid -w bash -c '"$0" "$1" /dev/stdout | cat >"$2"; exit "${PIPESTATUS[0]}"' \
  "$zemta" "$work/maps/map.raw" "$work/piped.3d" </dev/null 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "/dev/stdout to a pipe: exit status $status ($(cat "$work/err"))"
check_picture "/dev/stdout to a pipe" "$work/piped.3d"

# ---- a FIFO: written straight to, and still a FIFO after
mkfifo "$work/out/fifo"
cat "$work/out/fifo" >"$work/fifo.3d" &
reader=$!
setsid -w "$zemta" "$work/maps/map.raw" "$work/out/fifo" </dev/null >/dev/null 2>"$work/err"
status=$?
wait "$reader"
[ "$status" -eq 0 ] || fail "FIFO: exit status $status ($(cat "$work/err"))"
check_picture "FIFO" "$work/fifo.3d"
[ -p "$work/out/fifo" ] || fail "FIFO: the FIFO was replaced"
[ "$(listing)" = "fifo " ] || fail "FIFO: the directory holds $(listing)"

[ "$failures" -eq 0 ] && echo "all output file checks passed"
exit $((failures > 0))
