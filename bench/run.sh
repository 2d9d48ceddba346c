#!/usr/bin/env bash
# Speed and memory of zemta, printed as one table.
#
# On depth maps made here (a stepped pyramid of depths 0 to 4, 24 rows tall,
# repeated to 100,000 and to 1,000,000 rows) and with the default settings,
# it measures in one run:
#   - zemta without a terminal (setsid, standard input from /dev/null): wall
#     time, rows per second and peak resident memory, for both sizes;
#   - the floor: cat copying the finished picture to a new file, the least any
#     program writing those bytes could take;
#   - the peer: Debian's aa3d on the same 100,000-row map;
#   - zemta in an 80x25 tmux pane on the 100,000-row map;
#   - zemta-one-thread, the same program making every picture on its own
#     thread alone, on the 1,000,000-row map: the three threads are worth
#     keeping only while they make the picture at least 1.25 times faster.
# Every figure is the median of BENCH_RUNS runs (default 5) after one
# warm-up round, each run timed right after an untimed run of the same
# command. The measurements of one round run back to back, and each ratio
# is the median of the ratios of the rounds, so that a noisy machine moves
# both sides of a ratio together.
#
# Environment: ZEMTA (the program, default $BUILD/zemta, BUILD being make's
# build directory, default build), BENCH_RUNS, BENCH_KEEP=1 keeps the
# working directory.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
zemta=$(bench_program ZEMTA zemta)
# Built beside zemta from the same sources.
zemta_one=$(dirname "$zemta")/zemta-one-thread
small=100000
large=1000000

# aa3d is the peer, GNU time reads the peak memory, tmux gives the terminal.
bash "$root/scripts/setup.sh" aa3d time tmux
[ -x "$zemta" ] || { echo "bench: no program at $zemta (make build first)" >&2; exit 1; }
[ -x "$zemta_one" ] || { echo "bench: no program at $zemta_one (make build first)" >&2; exit 1; }

bench_workdir zemta-bench

# ---------------------------------------------------------------- the maps

# zemta reads CR LF line ends; aa3d reads the same lines ended by LF.
make_map "$small" $'\r\n' >"$work/map-$small.raw"
make_map "$large" $'\r\n' >"$work/map-$large.raw"
make_map "$small" $'\n' >"$work/map-$small.txt"

# ---------------------------------------------------------- measuring tools
# (run_quiet, measure, peak_memory, median and ratio are in lib.sh)

# zemta with no terminal: a new session has no controlling terminal.
run_zemta() {  # rows
  fresh="$work/out-$1.3d"
  peak_memory /dev/null "$work/zemta.log" setsid -w "$zemta" "$work/map-$1.raw" "$fresh"
  measure /dev/null "$work/zemta.log" setsid -w "$zemta" "$work/map-$1.raw" "$fresh"
  fresh=
}

# The same on one thread; sets WALL.
run_zemta_one() {  # rows
  fresh="$work/one-$1.3d"
  measure /dev/null "$work/zemta.log" setsid -w "$zemta_one" "$work/map-$1.raw" "$fresh"
  fresh=
  # A whole picture: the header line, then at least one line per map row.
  local lines
  lines=$(tr -cd '\n' <"$work/one-$1.3d" | wc -c)
  [ "$lines" -gt "$1" ] || { echo "bench: the one-thread run wrote only $lines lines" >&2; exit 1; }
  rm -f "$work/one-$1.3d"
}

run_floor() {  # rows
  measure "$work/out-$1.3d" "$work/copy-$1.3d" cat
}

run_peer() {
  measure "$work/map-$small.txt" "$work/peer.txt" aa3d -w 79
}

# The pane runs this wrapper: it types two keys ahead for the two prompts at
# the end of a run ("Press Any Key to Continue..." and the success box), so
# that the run ends without waiting for a person, and it times the program
# from the inside. The keys wait in the terminal's input until the prompts
# read them; the time is the program's work with a terminal attached, from
# start to exit, drawing of the prompts included.
cat >"$work/pane.sh" <<'EOF'
socket=$1 status=$2
shift 2
tmux -L "$socket" send-keys Enter Enter
t0=$EPOCHREALTIME
"$@" >/dev/null 2>"$status.err"
rc=$?
t1=$EPOCHREALTIME
echo "$rc $t0 $t1" >"$status.tmp"
mv "$status.tmp" "$status"
EOF
printf 'set -g status off\nset -g default-size 80x25\n' >"$work/tmux.conf"

# zemta in an 80x25 tmux pane of a private server; sets WALL.
run_terminal() {  # rows
  local status="$work/pane.status"
  rm -f "$status" "$work/out-$1-tty.3d"
  tmux -L "$socket" -f "$work/tmux.conf" new-session -d -x 80 -y 25 \
    "LC_ALL=C.UTF-8 bash '$work/pane.sh' '$socket' '$status' '$zemta' '$work/map-$1.raw' '$work/out-$1-tty.3d'"
  local size
  size=$(tmux -L "$socket" display-message -p '#{pane_width}x#{pane_height}')
  [ "$size" = 80x25 ] || { echo "bench: the pane is $size, not 80x25" >&2; exit 1; }
  local waited=0
  while [ ! -e "$status" ]; do
    sleep 0.05
    waited=$((waited + 1))
    if [ "$waited" -gt 2400 ]; then
      echo "bench: the terminal run did not end within 120 s" >&2
      tmux -L "$socket" capture-pane -p >&2 || true
      exit 1
    fi
  done
  local rc t0 t1
  read -r rc t0 t1 <"$status"
  if [ "$rc" != 0 ]; then
    echo "bench: the terminal run ended with status $rc" >&2
    cat "$status.err" >&2
    exit 1
  fi
  WALL=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
  while tmux -L "$socket" has-session 2>/dev/null; do sleep 0.02; done
  # The whole picture was written: at least one file line per map row.
  local lines
  lines=$(tr -cd '\n' <"$work/out-$1-tty.3d" | wc -c)
  [ "$lines" -gt "$1" ] || { echo "bench: the terminal run wrote only $lines lines" >&2; exit 1; }
}


# ------------------------------------------------------------------ rounds

zs=() zl=() zs_rss=() zl_rss=() fs=() fl=() peer=() tty=() one=()
r_floor_s=() r_floor_l=() r_peer=() r_tty=() r_lin=() r_one=()
echo "bench: $zemta, $runs runs after a warm-up, in $work" >&2
for round in $(seq 0 "$runs"); do
  run_zemta "$small"; z_small=$WALL; z_small_rss=$RSS
  run_floor "$small"; f_small=$WALL
  run_peer; p_small=$WALL
  run_terminal "$small"  # untimed, as in measure
  run_terminal "$small"; t_small=$WALL
  run_zemta "$large"; z_large=$WALL; z_large_rss=$RSS
  run_zemta_one "$large"; o_large=$WALL
  run_floor "$large"; f_large=$WALL
  rm -f "$work/copy-$large.3d" "$work/out-$large.3d"
  if [ "$round" -eq 0 ]; then
    echo "bench: warm-up done" >&2
    continue
  fi
  echo "bench: round $round of $runs" >&2
  zs+=("$z_small") zl+=("$z_large") zs_rss+=("$z_small_rss") zl_rss+=("$z_large_rss")
  fs+=("$f_small") fl+=("$f_large") peer+=("$p_small") tty+=("$t_small") one+=("$o_large")
  r_floor_s+=("$(ratio "$z_small" "$f_small")")
  r_floor_l+=("$(ratio "$z_large" "$f_large")")
  # rows/s ratio = (rows / zemta time) / (rows / aa3d time) = aa3d / zemta
  r_peer+=("$(ratio "$p_small" "$z_small")")
  r_tty+=("$(ratio "$t_small" "$z_small")")
  r_lin+=("$(ratio "$z_large" "$z_small")")
  r_one+=("$(ratio "$o_large" "$z_large")")
done

# ------------------------------------------------------------------- table

out_bytes=$(stat -c %s "$work/out-$small.3d")
peer_bytes=$(stat -c %s "$work/peer.txt")
row() {  # label rows seconds rss-KiB
  awk -v l="$1" -v n="$2" -v s="$3" -v k="$4" 'BEGIN {
    m = k == "" ? "" : sprintf("%.1f MiB", k / 1024)
    printf "%-40s %9d %9.3f %12.0f %10s\n", l, n, s, n / s, m }'
}
check() {  # label value op target
  awk -v l="$1" -v v="$2" -v op="$3" -v t="$4" 'BEGIN {
    ok = (op == "<=" ? v <= t : op == ">=" ? v >= t : v < t)
    printf "%-40s %9.2f %4s %-6s %s\n", l, v, op, t, ok ? "met" : "MISSED" }'
}

echo
echo "zemta benchmark: stepped pyramid map (depths 0-4), default settings (79 columns, save width 79)"
echo "median of $runs runs after one warm-up; ratios: median of the per-round ratios"
echo "aa3d reads the same map with LF line ends; -w 79 makes its rows as wide as zemta's"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) processors"
echo "zemta output $(awk -v b="$out_bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB per $small rows, aa3d $(awk -v b="$peer_bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB"
echo
printf '%-40s %9s %9s %12s %10s\n' "measurement" "rows" "wall s" "rows/s" "peak RSS"
row "zemta, no terminal" "$small" "$(median "${zs[@]}")" "$(median "${zs_rss[@]}")"
row "zemta, no terminal" "$large" "$(median "${zl[@]}")" "$(median "${zl_rss[@]}")"
row "zemta, one thread" "$large" "$(median "${one[@]}")" ""
row "floor: cat of the picture" "$small" "$(median "${fs[@]}")" ""
row "floor: cat of the picture" "$large" "$(median "${fl[@]}")" ""
row "peer: aa3d -w 79" "$small" "$(median "${peer[@]}")" ""
row "zemta, 80x25 tmux pane" "$small" "$(median "${tty[@]}")" ""
echo
printf '%-40s %9s %4s %-6s %s\n' "ratio" "value" "" "target" ""
check "zemta / floor, $small rows" "$(median "${r_floor_s[@]}")" "<=" 2
check "zemta / floor, $large rows" "$(median "${r_floor_l[@]}")" "<=" 2
check "zemta rows/s / aa3d rows/s" "$(median "${r_peer[@]}")" ">=" 2
check "terminal / no terminal" "$(median "${r_tty[@]}")" "<=" 1.3
check "$large rows / $small rows" "$(median "${r_lin[@]}")" "<=" 10.5
check "one thread / three threads, $large rows" "$(median "${r_one[@]}")" ">=" 1.25
check "peak RSS MiB, $small rows" "$(awk -v k="$(median "${zs_rss[@]}")" 'BEGIN { print k / 1024 }')" "<" 8
check "peak RSS MiB, $large rows" "$(awk -v k="$(median "${zl_rss[@]}")" 'BEGIN { print k / 1024 }')" "<" 8
