#!/usr/bin/env bash
# An include that reaches a layer it may not use stops the build.
# - The include roots: generation's probe that includes console/console.h
#   does not compile (its root holds no console), the one that includes
#   support/text.h does.
# - The check: for each layer, a scratch tree whose file includes a folder
#   above it is refused with the file, the include and the rule; a tree
#   whose includes all keep to the table passes, and so does this one.
# - In a build: a copy of this tree with one include reaching up, built,
#   stops at the check with that message, before compiling anything.
# Arguments: the build directory and the source tree.
set -u
build=$1
source=$2
check=$source/cmake/check_layers.cmake
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

out=$(cmake --build "$build" --target layer_probe_generation_includes_support 2>&1) ||
  fail "generation's probe including support/text.h did not compile: $out"
if out=$(cmake --build "$build" --target layer_probe_generation_includes_console 2>&1); then
  fail "generation's probe including console/console.h compiled"
elif ! grep -q 'console/console.h' <<<"$out" || ! grep -qi -e 'No such file' -e 'file not found' <<<"$out"; then
  fail "generation's probe failed, but not for want of console/console.h: $out"
fi

# file | include it must not have | the rule the check gives
cases=(
  "generation/a.cpp|console/console.h|generation may include only support"
  "generation/a.h|depthmap/image_map.h|generation may include only support"
  "screen/a.cpp|console/console.h|screen may include only support"
  "support/a.cpp|screen/screen.h|support may include no other folder"
  "sauce/a.cpp|viewer/replay.h|sauce may include only support"
  "depthmap/a.cpp|generation/settings.h|depthmap may include only support"
  "console/a.cpp|app/program.h|console may include only screen and support"
  "viewer/a.cpp|console/console.h|viewer may include only screen, sauce and support"
  "app/a.cpp|viewer/replay.h|app may include only generation, console, screen, sauce, depthmap and support"
  "main.cpp|viewer/replay.h|app may include only generation, console, screen, sauce, depthmap and support"
)
for row in "${cases[@]}"; do
  IFS='|' read -r file header rule <<<"$row"
  tree=$work/tree-${file//\//-}
  mkdir -p "$tree/$(dirname "$file")"
  printf '#include <string>\n#include "support/text.h"\n  #  include "%s"\n' "$header" >"$tree/$file"
  if out=$(cmake -DZEMTA_SOURCE_DIR="$tree" -P "$check" 2>&1); then
    fail "$file including $header passed the check"
  elif ! grep -qxF "$file includes $header: $rule" <<<"$out"; then
    fail "$file including $header: the check said '$out'"
  fi
done

tree=$work/allowed
mkdir -p "$tree/console" "$tree/app" "$tree/viewer"
printf '#include "screen/screen.h"\n#include "support/text.h"\n#include "console/widgets.h"\n' >"$tree/console/a.cpp"
printf '#include "generation/settings.h"\n#include "depthmap/image_map.h"\n#include "sauce/sauce.h"\n' >"$tree/app/a.cpp"
printf '#include "screen/screen.h"\n#include "sauce/sauce.h"\n#include "local.h"\n' >"$tree/viewer/a.h"
out=$(cmake -DZEMTA_SOURCE_DIR="$tree" -P "$check" 2>&1) || fail "includes that keep to the table were refused: $out"
out=$(cmake -DZEMTA_SOURCE_DIR="$source" -P "$check" 2>&1) || fail "this tree does not pass the check: $out"

# A copy of the tree, one include reaching up, configured and built.
copy=$work/copy
mkdir "$copy"
tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$copy" -xf -
sed -i '0,/^#include "/s//#include "console\/console.h"\n&/' "$copy/generation/settings.cpp"
grep -q '^#include "console/console.h"' "$copy/generation/settings.cpp" || fail "the copy's include was not added"
if ! out=$(cmake -S "$copy" -B "$work/copy-build" -G Ninja 2>&1); then
  fail "the copy did not configure: $out"
elif out=$(cmake --build "$work/copy-build" --target zemta_generation 2>&1); then
  fail "the copy with generation/settings.cpp including console/console.h built"
else
  grep -qxF "generation/settings.cpp includes console/console.h: generation may include only support" <<<"$out" ||
    fail "the copy's build stopped without the check's message: $out"
  grep -q 'Building CXX' <<<"$out" && fail "the copy's build compiled before the check: $out"
fi

[ "$failures" = 0 ] && echo "PASS"
exit $((failures > 0))
