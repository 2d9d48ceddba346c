#!/usr/bin/env bash
# Generation speed must not depend on the terminal: a 100,000-row map made
# in an 80x25 tmux pane, with the picture drawn as it is made, takes at most
# 1.3 times as long as without a terminal. Both are timed several times, in
# turn, and the fastest run of each counts, so that other load on the
# machine does not decide the result.
# Timing on a shared machine is noisy, so this is a benchmark run by hand
# (bash bench/terminal_speed.sh with ZEMTA set), not a test.
source "$(dirname "$0")/../tests/e2e/lib.sh"

runs=9
map="$e2e_work/BIG.RAW"
awk 'BEGIN {
  for (i = 0; i < 100000; i++) {
    left = int(30 + 20 * sin(i / 50.0)); row = ""
    for (c = 0; c < 80; c++) row = row ((c > left && c < left + 25) ? (c - left) % 9 + 1 : 0)
    printf "%s\r\n", row
  }
}' >"$map"

# Runs the program `runs` times without a terminal (setsid leaves it no
# /dev/tty) and as often on the pane's terminal, in turn, and prints the
# microseconds of each run as "headless N" or "terminal N".
timer="$e2e_work/timer.sh"
cat >"$timer" <<'EOF'
runs=$1 zemta=$2 map=$3 work=$4
stty -echo  # keys typed ahead must not be echoed between runs
echo "TIMER READY"
while [ ! -e "$work/go" ]; do sleep 0.05; done
for ((i = 0; i < runs; i++)); do
  start=$(date +%s%N)
  setsid -w "$zemta" "$map" "$work/HEADLESS.3D" </dev/null >/dev/null 2>&1
  end=$(date +%s%N)
  echo "headless $(((end - start) / 1000))"
  start=$(date +%s%N)
  "$zemta" "$map" "$work/TERMINAL.3D"
  end=$(date +%s%N)
  echo "terminal $(((end - start) / 1000))"
done
EOF

# The two key prompts after each picture are answered by keys typed ahead,
# so that no wait for a key is timed.
e2e_start speed bash "$timer" "$runs" "$zemta" "$map" "$e2e_work"
e2e_wait_for "TIMER READY" || e2e_finish
e2e_type "$(printf 'ab%.0s' $(seq "$runs"))"
touch "$e2e_work/go"
e2e_wait_for "ENDED 0" 120 || e2e_finish
e2e_tmux capture-pane -p -S - -t speed >"$e2e_work/times"

fastest() { awk -v kind="$1" '$1 == kind { print $2 }' "$e2e_work/times" | sort -n | head -n 1; }
headless=$(fastest headless)
terminal=$(fastest terminal)
[ "$(grep -c '^terminal [0-9]*$' "$e2e_work/times")" -eq "$runs" ] ||
  fail "not every run in the pane was timed"
[ -s "$e2e_work/TERMINAL.3D" ] || fail "the runs in the pane wrote no picture"
ratio=$(awk -v t="$terminal" -v h="$headless" 'BEGIN { printf "%.2f", t / h }')
echo "100000 rows, fastest of $runs: without a terminal $headless us," \
  "in a tmux pane $terminal us, ratio $ratio"
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.3) }' || { fail "the terminal slows generation by $ratio"; grep -E "^(headless|terminal) " "$e2e_work/times" | tr "\n" " "; echo; }
e2e_finish
