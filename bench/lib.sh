# Helpers the benchmark scripts share. The caller makes `work`, the working
# directory every run writes its error output into, with bench_workdir.
#
# Sourcing it sets what every bench starts with: stop at the first failure,
# the C locale, `here` (the bench folder), `root` (the source tree) and
# `runs` (BENCH_RUNS, default 5).
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
runs=${BENCH_RUNS:-5}

# The full name of a built program: the one named in the environment
# variable VARIABLE, else NAME in make's build directory (BUILD, default
# build).
bench_program() {  # VARIABLE NAME
  realpath "${!1:-$root/${BUILD:-build}/$2}"
}

# Makes the working directory `work` (named after the bench) and the name
# `socket` of the bench's own tmux server, and removes both on the way out;
# BENCH_KEEP=1 keeps the directory.
bench_workdir() {  # name
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX")
  socket="$1-$$"
  trap bench_cleanup EXIT
}
bench_cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  if [ "${BENCH_KEEP:-0}" = 1 ]; then echo "bench: kept $work"; else rm -rf "$work"; fi
}

# The bench's depth map: a stepped pyramid of depths 0 to 4, 64 columns wide
# behind an 8-blank margin, 24 rows tall, repeated to `rows` lines. With 79
# view columns a row ends where it began (depth 0), so the separation is
# the same at the start of every row.
make_map() {  # rows [line-end, default CR LF]
  awk -v rows="$1" -v eol="${2:-$'\r\n'}" 'BEGIN {
    h = 24; w = 64
    for (r = 0; r < h; r++) {
      line = "        "
      for (c = 0; c < w; c++) {
        dr = r < h - 1 - r ? r : h - 1 - r
        dc = c < w - 1 - c ? c : w - 1 - c
        d = int((dr < dc / 2 ? dr : dc / 2) / 2.5)
        if (d > 4) d = 4
        line = line d
      }
      shape[r] = line
    }
    for (i = 0; i < rows; i++) printf "%s%s", shape[i % h], eol
  }'
}

# Runs a command with its input and output redirected; stops the bench
# when it fails. Its output, and the file named in $fresh when set, are
# removed first, so that every run writes a new file.
fresh=
run_quiet() {  # stdin-file stdout-file command...
  local in=$1 out=$2
  shift 2
  rm -f "$out" ${fresh:+"$fresh"}
  if ! "$@" <"$in" >"$out" 2>"$work/stderr"; then
    echo "bench: failed: $*" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
}

# Times a command; sets WALL (seconds, from the shell's microsecond clock).
# An untimed run of the same command goes first: it brings the processor
# out of its idle clock and the program and its files into the caches, so
# that every command is timed in the same steady state and a short one is
# not charged for the idle before it.
measure() {  # stdin-file stdout-file command...
  run_quiet "$@"
  local t0=$EPOCHREALTIME
  run_quiet "$@"
  local t1=$EPOCHREALTIME
  WALL=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
}

# The peak resident memory (KiB) of a command, from GNU time, in a run of
# its own: GNU time slows the run it watches, so that run is not a timed
# one. Sets RSS.
peak_memory() {  # stdin-file stdout-file command...
  local in=$1 out=$2
  shift 2
  run_quiet "$in" "$out" /usr/bin/time -f %M -o "$work/rss" "$@"
  RSS=$(tail -n 1 "$work/rss")
}

median() {  # numbers...
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) printf "%.6f", v[(NR + 1) / 2]; else printf "%.6f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a / b }'; }
