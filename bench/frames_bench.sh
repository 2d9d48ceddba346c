#!/usr/bin/env bash
# zemta on a frame map, printed as one table.
#
# A frame map of 1,000 frames of 24 rows (the bench's stepped pyramid, 80
# columns on the screen) is made into an ANSImation without a terminal,
# and, as the floor, the still map of the same 24,000 rows without the
# frame breaks into a still picture, both with -w80. The frames must
# stream as the still picture's rows do: at least 10,000 frames a second,
# and at most 1.25 times the still picture's time. Each time is the median
# of BENCH_RUNS rounds (default 5) after a warm-up round, each command
# timed right after an untimed run of it; the ratio is the median of the
# rounds' ratios.
#
# Environment: ZEMTA (the program, default $BUILD/zemta, BUILD being make's
# build directory, default build), BENCH_RUNS, BENCH_KEEP=1 keeps the
# working directory.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
zemta=$(bench_program ZEMTA zemta)
frames=1000
rows=$((frames * 24))

[ -x "$zemta" ] || { echo "bench: no program at $zemta (make build first)" >&2; exit 1; }

bench_workdir zemta-frames-bench

make_map "$rows" >"$work/still.raw"
# The same rows, a form feed line after every 24th but the last.
awk -v rows="$rows" '{ printf "%s\n", $0 } NR % 24 == 0 && NR < rows { printf "\f\r\n" }' \
  "$work/still.raw" >"$work/frames.raw"

# Without a terminal: a new session has no controlling terminal.
run() {  # map picture
  fresh="$work/$2"
  measure /dev/null "$work/zemta.log" setsid -w "$zemta" "$work/$1" "$work/$2" -w80
  fresh=
}

animated=() still=() ratios=()
echo "bench: $zemta, $runs runs after a warm-up, in $work" >&2
for round in $(seq 0 "$runs"); do
  run frames.raw frames.3d; a=$WALL
  run still.raw still.3d; s=$WALL
  [ "$round" -eq 0 ] && continue
  animated+=("$a") still+=("$s") ratios+=("$(ratio "$a" "$s")")
done

# Every frame is in the file: the cursor goes home before each but the first.
homes=$(grep -o $'\e\\[H' "$work/frames.3d" | wc -l)
[ "$homes" -eq $((frames - 1)) ] || { echo "bench: the ANSImation has $((homes + 1)) frames, not $frames" >&2; exit 1; }

frames_wall=$(median "${animated[@]}")
still_wall=$(median "${still[@]}")
echo
echo "zemta frame maps: $frames frames of 24 rows (stepped pyramid), -w80, no terminal"
echo "median of $runs runs after one warm-up; ratio: median of the per-round ratios"
echo
printf '%-40s %9s %9s %12s\n' "measurement" "frames" "wall s" "frames/s"
awk -v l="zemta, frame map" -v n="$frames" -v s="$frames_wall" 'BEGIN { printf "%-40s %9d %9.3f %12.0f\n", l, n, s, n / s }'
awk -v l="floor: still map of $rows rows" -v n="$frames" -v s="$still_wall" \
  'BEGIN { printf "%-40s %9d %9.3f %12.0f\n", l, n, s, n / s }'
echo
printf '%-40s %9s %4s %-6s %s\n' "ratio" "value" "" "target" ""
check() {  # label value op target
  awk -v l="$1" -v v="$2" -v op="$3" -v t="$4" 'BEGIN {
    ok = (op == "<=" ? v <= t : v >= t)
    printf "%-40s %9.2f %4s %-6s %s\n", l, v, op, t, ok ? "met" : "MISSED" }'
}
check "frames/s" "$(awk -v n="$frames" -v s="$frames_wall" 'BEGIN { print n / s }')" ">=" 10000
check "frame map / still map" "$(median "${ratios[@]}")" "<=" 1.25
