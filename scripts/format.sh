#!/usr/bin/env bash
# The C++ sources against the layout in .clang-format. `check` (the default)
# names every line clang-format would change and fails if there is one;
# `apply` lays the files out in place. The build trees, the fuzz corpora and
# the inputs kept from fuzzing are not sources.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-check}
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "format: clang-format is not installed (Debian's clang-format)" >&2
  exit 1
fi
files=()
while IFS= read -r -d '' file; do files+=("$file"); done < <(
  find . \( -path './build*' -o -path ./.git -o -path ./fuzz-out -o -name corpus -o -name regressions \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) -print0 | sort -z)
case "$mode" in
  check)
    if ! "$format" --dry-run --Werror "${files[@]}"; then
      echo "format: the files above are not laid out as .clang-format says; bash scripts/format.sh apply" >&2
      exit 1
    fi
    echo "format: ${#files[@]} files as .clang-format lays them out"
    ;;
  apply) "$format" -i "${files[@]}" ;;
  *)
    echo "usage: scripts/format.sh [check|apply]" >&2
    exit 2
    ;;
esac
