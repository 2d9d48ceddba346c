#!/usr/bin/env bash
# How often a picture's cells fuse at more than one depth, as one table.
#
# On the bundled map YIN_YANG.RAW, for the seeds 1 to BENCH_SEEDS (default
# 40), zemta makes a picture with the default settings, one with each
# character set 1..12 (default palette) and one with each palette 1..14
# (default set). zemta-ambiguity (bench/ambiguity.cpp) replays the
# pictures and counts, of the cells right of the 12-column strip, the share
# that match the cell at two or more shifts from 3 to 12: a cell the eyes
# can lock on at a second depth.
#
# "before" is the share of the generator whose fresh cells were drawn with
# no regard to the cells beside them (commit cec8919, the same seeds and
# settings, measured with this script and ZEMTA_BEFORE set to that build),
# or, with ZEMTA_BEFORE naming such a zemta, that program's share measured
# in this run. Targets: the default settings at most half of before, every
# set and palette no worse than before. What no drawing can take away: a
# fresh cell stands only at the column where the surface recedes, so the
# columns after it repeat the nearer stretch's cells, which already repeat
# at the nearer separation (8.96% of the cells on this map).
#
# Environment: ZEMTA (default $BUILD/zemta), ZEMTA_AMBIGUITY (default
# $BUILD/bench/zemta-ambiguity), ZEMTA_BEFORE, BENCH_SEEDS.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=$root/${BUILD:-build}
zemta=$(realpath "${ZEMTA:-$build/zemta}")
counter=$(realpath "${ZEMTA_AMBIGUITY:-$build/bench/zemta-ambiguity}")
before_zemta=${ZEMTA_BEFORE:+$(realpath "$ZEMTA_BEFORE")}
seeds=${BENCH_SEEDS:-40}
map=$root/data/YIN_YANG.RAW
for program in "$zemta" "$counter" ${before_zemta:+"$before_zemta"}; do
  [ -x "$program" ] || { echo "bench: no program at $program (make build first)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zemta-ambiguity-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The shares of the earlier generator, by settings, for seeds 1 to 40.
declare -A recorded=(
  [default]=0.1794 [-t1]=0.1794 [-t2]=0.1208 [-t3]=0.1208 [-t4]=0.1064 [-t5]=0.1680 [-t6]=0.1035
  [-t7]=0.1132 [-t8]=0.1132 [-t9]=0.1024 [-t10]=0.1127 [-t11]=0.1127 [-t12]=0.0923 [-p1]=0.1794
  [-p2]=0.2866 [-p3]=0.2641 [-p4]=0.2479 [-p5]=0.2346 [-p6]=0.3253 [-p7]=0.2841 [-p8]=0.2346
  [-p9]=0.2346 [-p10]=0.2421 [-p11]=0.2421 [-p12]=0.2447 [-p13]=0.2169 [-p14]=0.2089
)

# The share of one program's pictures with these options; sets SHARE.
share() {  # program options...
  local program=$1 seed
  shift
  rm -f "$work"/*.3d
  for seed in $(seq 1 "$seeds"); do
    if ! setsid -w "$program" "$map" "$work/$seed.3d" --seed "$seed" "$@" </dev/null >/dev/null 2>"$work/stderr"; then
      echo "bench: failed: $program $map $work/$seed.3d --seed $seed $*" >&2
      cat "$work/stderr" >&2
      exit 1
    fi
  done
  SHARE=$("$counter" "$work"/*.3d | awk '{ print $6 }')
}

echo
echo "zemta ambiguity: the bundled map, seeds 1-$seeds; the share of the cells right of the strip"
echo "that match the cell at two or more shifts from 3 to 12"
if [ -n "$before_zemta" ]; then
  echo "before: $before_zemta, measured now"
elif [ "$seeds" = 40 ]; then
  echo "before: the generator before fresh cells were drawn apart from their neighbours (commit cec8919)"
else
  echo "before: only recorded for 40 seeds (BENCH_SEEDS=40, or ZEMTA_BEFORE to measure it)"
fi
echo
printf '%-22s %9s %9s %4s %-9s %s\n' "settings" "before" "now" "" "target" ""
for settings in default -t{1..12} -p{1..14}; do
  options=()
  [ "$settings" = default ] || options=("$settings")
  share "$zemta" ${options[@]+"${options[@]}"}
  now=$SHARE
  if [ -n "$before_zemta" ]; then
    share "$before_zemta" ${options[@]+"${options[@]}"}
    before=$SHARE
  elif [ "$seeds" = 40 ]; then
    before=${recorded[$settings]}
  else
    before=
  fi
  if [ -z "$before" ]; then
    printf '%-22s %9s %9.4f\n' "$settings" "-" "$now"
    continue
  fi
  awk -v l="$settings" -v b="$before" -v n="$now" 'BEGIN {
    t = l == "default" ? b / 2 : b
    printf "%-22s %9.4f %9.4f %4s %-9.4f %s\n", l, b, n, "<=", t, n <= t ? "met" : "MISSED" }'
done
