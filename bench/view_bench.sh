#!/usr/bin/env bash
# Speed and memory of zemta-view, printed as one table.
#
# Pictures of 100,000 and 1,000,000 rows are made by zemta (without a
# terminal) from a stepped pyramid map; then, in each round, zemta-view
# turns the million-row picture into UTF-8 text and iconv -f CP437 -t UTF-8
# converts the same file, both writing a file. iconv is the peer: it does
# the least a viewer must (every byte to its glyph) and nothing of the
# replay. Targets:
#   - zemta-view at least half as fast as iconv: its time at most 2 x iconv's;
#   - memory that does not grow with the picture: zemta-view's peak resident
#     memory on the million rows at most 1.1 x that on 100,000 rows.
# Each time is the median of BENCH_RUNS rounds (default 5) after a warm-up
# round; the ratio is the median of the rounds' ratios, each command timed
# right after an untimed run of the same command.
#
# Environment: ZEMTA, ZEMTA_VIEW (the programs, default $BUILD/zemta and
# $BUILD/zemta-view, BUILD being make's build directory, default build),
# BENCH_RUNS, BENCH_KEEP=1 keeps the working directory.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
zemta=$(bench_program ZEMTA zemta)
view=$(bench_program ZEMTA_VIEW zemta-view)
small=100000
large=1000000

# GNU time reads the peak memory.
bash "$root/scripts/setup.sh" time
for program in "$zemta" "$view"; do
  [ -x "$program" ] || { echo "bench: no program at $program (make build first)" >&2; exit 1; }
done

bench_workdir zemta-view-bench

for rows in "$small" "$large"; do
  make_map "$rows" >"$work/map-$rows.raw"
  # No terminal (a new session) and no keyboard: zemta generates and ends.
  setsid -w "$zemta" "$work/map-$rows.raw" "$work/pic-$rows.3D" </dev/null >/dev/null 2>"$work/zemta.err" || {
    echo "bench: zemta failed on $rows rows" >&2
    cat "$work/zemta.err" >&2
    exit 1
  }
done

view_memory() {  # rows; sets RSS (KiB)
  peak_memory /dev/null "$work/rss-out.txt" "$view" "$work/pic-$1.3D"
}

views=() peers=() ratios=()
echo "bench: $view, $runs runs after a warm-up, in $work" >&2
for round in $(seq 0 "$runs"); do
  measure /dev/null "$work/view.txt" "$view" "$work/pic-$large.3D"; v=$WALL
  measure /dev/null "$work/iconv.txt" iconv -f CP437 -t UTF-8 "$work/pic-$large.3D"; p=$WALL
  [ "$round" -eq 0 ] && continue
  views+=("$v") peers+=("$p") ratios+=("$(ratio "$v" "$p")")
done
# The text is a full picture: one line per row, the blank row of the
# header line included.
lines=$(wc -l <"$work/view.txt")
[ "$lines" -eq $((large + 1)) ] || { echo "bench: zemta-view wrote $lines lines for $large rows" >&2; exit 1; }
view_memory "$small"; rss_small=$RSS
view_memory "$large"; rss_large=$RSS

v=$(median "${views[@]}")
p=$(median "${peers[@]}")
r=$(median "${ratios[@]}")
m=$(ratio "$rss_large" "$rss_small")
size=$(stat -c %s "$work/pic-$large.3D")
verdict() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? "met" : "MISSED" }'; }

printf '\nzemta-view: a picture of %d rows (%d bytes) to UTF-8 text\n\n' "$large" "$size"
printf '| %-44s | %12s | %10s | %-6s |\n' measure value target result
printf '|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "$(printf -- '-%.0s' {1..14})" \
  "$(printf -- '-%.0s' {1..12})" "$(printf -- '-%.0s' {1..8})"
printf '| %-44s | %12.3f | %10s | %-6s |\n' "zemta-view, $large rows (s)" "$v" "" ""
printf '| %-44s | %12.3f | %10s | %-6s |\n' "iconv -f CP437 -t UTF-8, same file (s)" "$p" "" ""
printf '| %-44s | %12.3f | %10s | %-6s |\n' "time ratio zemta-view / iconv" "$r" "<= 2.00" "$(verdict "$r" 2)"
printf '| %-44s | %12d | %10s | %-6s |\n' "peak RSS, $small rows (KiB)" "$rss_small" "" ""
printf '| %-44s | %12d | %10s | %-6s |\n' "peak RSS, $large rows (KiB)" "$rss_large" "" ""
printf '| %-44s | %12.3f | %10s | %-6s |\n' "RSS ratio $large / $small rows" "$m" "<= 1.10" "$(verdict "$m" 1.1)"
