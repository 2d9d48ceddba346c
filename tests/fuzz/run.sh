#!/usr/bin/env bash
# Runs every fuzz target of a ZEMTA_FUZZ build for a set time, one after the
# other. Each starts from the committed seed corpus plus what earlier runs
# in the same build directory found; a crashing input is written to
# fuzz-out/<target>/ and makes the script fail once all targets have run.
# Usage: run.sh BUILD_DIR SECONDS [TARGET...]
set -u
cd "$(dirname "$0")/../.."
root=$PWD
build=$(cd "${1:?build directory}" && pwd)
seconds=${2:-60}
shift 2 || shift $#
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/fuzz/fuzz_*; do
    [ -x "$program" ] && targets+=("${program##*/fuzz_}")
  done
fi

failed=()
for target in "${targets[@]}"; do
  program="$build/fuzz/fuzz_$target"
  corpus="$build/fuzz-corpus/$target"
  artifacts="$root/fuzz-out/$target"
  mkdir -p "$corpus" "$artifacts"
  echo "== fuzz_$target for ${seconds} s"
  # Absolute paths throughout: the targets change directory while they run.
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" "$root/tests/fuzz/corpus/$target" \
    >"$build/fuzz-$target.log" 2>&1
  status=$?
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$build/fuzz-$target.log"
  if [ "$status" -ne 0 ]; then
    echo "fuzz_$target FAILED (status $status); its log:"
    grep -v -E '^#[0-9]+' "$build/fuzz-$target.log" | tail -n 60
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]} (inputs in fuzz-out/)"
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets ran ${seconds} s each, no findings"
