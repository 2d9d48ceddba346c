#!/usr/bin/env bash
# The installed programs started from a folder of one's own, by the name a
# person types: relative map and picture names are those of the working
# folder, and the bundled map is found from the program's bin through
# ../share/zemta wherever zemta is started. zemta-map and zemta-view answer
# --help and --version as zemta does.
source "$(dirname "$0")/install_lib.sh"

root="$work/root"
install_make install PREFIX=/usr DESTDIR="$root" || { fail "make install failed"; finish; }
bin="$root/usr/bin"

# A relative map in the working folder, a relative picture written there.
here="$work/here"
mkdir -p "$here"
printf '0000000000\r\n0001111000\r\n0012222100\r\n0001111000\r\n0000000000\r\n' >"$here/map.raw"
(cd "$here" && run_headless "$bin/zemta" map.raw out.3d -w40 2>"$work/err.txt")
status=$?
[ "$status" -eq 0 ] || fail "zemta map.raw out.3d in the working folder: status $status, $(cat "$work/err.txt")"
[ -s "$here/out.3d" ] || fail "out.3d is not in the working folder"
[ ! -e "$bin/out.3d" ] || fail "out.3d was written beside the program"

# The bundled map from an empty folder; the picture lands in that folder.
empty="$work/empty"
mkdir -p "$empty"
(cd "$empty" && run_headless "$bin/zemta" YIN_YANG.RAW out.3d 2>"$work/err.txt")
status=$?
[ "$status" -eq 0 ] || fail "zemta YIN_YANG.RAW out.3d in an empty folder: status $status, $(cat "$work/err.txt")"
[ "$(ls -A "$empty")" = out.3d ] || fail "the empty folder holds '$(ls -A "$empty" | tr '\n' ' ')', not out.3d alone"
[ "$(tr -cd '\n' 2>/dev/null <"$empty/out.3d" | wc -c)" -ge 20 ] || fail "the picture of the bundled map is too short"

# --help and --version of the other two programs.
for program in zemta-map zemta-view; do
  out=$(cd "$empty" && run_headless "$bin/$program" --version 2>&1)
  status=$?
  [ "$status" -eq 0 ] && grep -q "^$program.* $version\$" <<<"$out" || fail "$program --version: status $status, '$out'"
  out=$(cd "$empty" && run_headless "$bin/$program" --help 2>&1)
  status=$?
  [ "$status" -eq 0 ] && grep -q "$program" <<<"$out" || fail "$program --help: status $status, '$(head -c 200 <<<"$out")'"
done

finish
