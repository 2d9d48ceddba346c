#!/usr/bin/env bash
# zemta-view on ANSImations, printed as one table.
#
# An ANSImation of 100 frames, 80x24, every cell of every frame changing
# its character and colours, is made here. Then:
#   - the GIF: zemta-view --gif of the whole file against ImageMagick's
#     convert -delay 10 -loop 0 of the same frames as PNGs (each frame made
#     a PNG by zemta-view --png beforehand, untimed): the peer's work is the
#     animated GIF alone. Target: zemta-view faster, its time below convert's.
#     Each time is the median of BENCH_RUNS rounds (default 5) after a
#     warm-up round, each command timed right after an untimed run of it.
#   - the player: zemta-view --play at 30 frames a second in an 80x25 tmux
#     pane for BENCH_PLAY_SECONDS (default 5) after a second's start, its
#     processor time (utime + stime of /proc/PID/stat) over the wall time
#     between the two readings. Target: under 5% of a core.
#
# Environment: ZEMTA_VIEW (the program, default $BUILD/zemta-view, BUILD
# being make's build directory, default build), BENCH_RUNS,
# BENCH_PLAY_SECONDS, BENCH_KEEP=1 keeps the working directory.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
view=$(bench_program ZEMTA_VIEW zemta-view)
play_seconds=${BENCH_PLAY_SECONDS:-5}
frames=100

# ImageMagick is the peer; tmux gives the terminal.
bash "$root/scripts/setup.sh" imagemagick tmux
[ -x "$view" ] || { echo "bench: no program at $view (make build first)" >&2; exit 1; }

bench_workdir zemta-play-bench

# Frame k: the cursor home, then 24 rows of 80 cells (the console's wrap
# after column 80 starts each next row), every cell's glyph and colours
# moving on with k. Each frame goes to a file of its own too.
awk -v frames="$frames" -v dir="$work" 'BEGIN {
  for (k = 0; k < frames; k++) {
    frame = "\033[H"
    for (y = 0; y < 24; y++)
      for (x = 0; x < 80; x++) {
        c = (x + 3 * y + k) % 94
        frame = frame sprintf("\033[%d;%d;%dm%c", (x + k) % 2, 30 + (x + y + k) % 8, 40 + (y + k) % 8, 33 + c)
      }
    printf "%s", frame > (dir "/anim.ans")
    printf "%s", frame > sprintf("%s/frame-%03d.ans", dir, k)
    close(sprintf("%s/frame-%03d.ans", dir, k))
  }
}'
for f in "$work"/frame-*.ans; do
  "$view" "$f" --png "${f%.ans}.png"
done

# ------------------------------------------------------------- the GIF
views=() peers=() ratios=()
echo "bench: $view, $runs runs after a warm-up, in $work" >&2
cd "$work"
for round in $(seq 0 "$runs"); do
  measure /dev/null "$work/view.out" "$view" anim.ans --gif view.gif; v=$WALL
  measure /dev/null "$work/convert.out" convert -delay 10 -loop 0 frame-*.png convert.gif; p=$WALL
  [ "$round" -eq 0 ] && continue
  views+=("$v") peers+=("$p") ratios+=("$(ratio "$v" "$p")")
done
for gif in view.gif convert.gif; do
  count=$(identify "$gif" | wc -l)
  [ "$count" -eq "$frames" ] || { echo "bench: $gif has $count frames, not $frames" >&2; exit 1; }
done
size=$(identify -format '%wx%h\n' view.gif | head -n 1)
[ "$size" = 640x384 ] || { echo "bench: the GIF is $size, not 640x384" >&2; exit 1; }

# ---------------------------------------------------------- the player
# Clock ticks of utime + stime; the name in the second field may hold
# blanks, so the fields are counted after its closing parenthesis.
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$work" \
  "exec '$view' --play anim.ans --fps 30"
pid=$(tmux -L "$socket" display-message -p '#{pane_pid}')
[ "$(cat "/proc/$pid/comm" 2>/dev/null)" = zemta-view ] || { echo "bench: the pane does not run zemta-view" >&2; exit 1; }
sleep 1
t0=$EPOCHREALTIME c0=$(cpu_ticks "$pid")
sleep "$play_seconds"
t1=$EPOCHREALTIME c1=$(cpu_ticks "$pid")
# Still playing: the screen shows a frame's cells.
screen=$(tmux -L "$socket" capture-pane -p | head -n 1)
[ "${#screen}" -eq 80 ] || { echo "bench: the pane shows '$screen', not a frame" >&2; exit 1; }
tmux -L "$socket" send-keys q
hz=$(getconf CLK_TCK)
share=$(awk -v c="$((c1 - c0))" -v hz="$hz" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", c / hz / (b - a) }')

v=$(median "${views[@]}")
p=$(median "${peers[@]}")
r=$(median "${ratios[@]}")
verdict() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b) ? "met" : "MISSED" }'; }

printf '\nzemta-view: an ANSImation of %d frames, 80x24\n\n' "$frames"
printf '| %-44s | %12s | %10s | %-6s |\n' measure value target result
printf '|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "$(printf -- '-%.0s' {1..14})" \
  "$(printf -- '-%.0s' {1..12})" "$(printf -- '-%.0s' {1..8})"
printf '| %-44s | %12.3f | %10s | %-6s |\n' "zemta-view --gif (s)" "$v" "" ""
printf '| %-44s | %12.3f | %10s | %-6s |\n' "convert of the frames' PNGs to a GIF (s)" "$p" "" ""
printf '| %-44s | %12.3f | %10s | %-6s |\n' "time ratio zemta-view / convert" "$r" "< 1.00" "$(verdict "$r" 1)"
printf '| %-44s | %12.4f | %10s | %-6s |\n' "--play at 30 fps, share of a core" "$share" "< 0.05" "$(verdict "$share" 0.05)"
