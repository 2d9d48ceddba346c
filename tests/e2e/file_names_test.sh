#!/usr/bin/env bash
# Names mean what they mean to the shell that starts the program, wherever
# the program file lies. A copy of the built program in a scratch
# installation (prefix/bin/zemta, prefix/share/zemta) is run from another
# folder: relative maps and pictures are that folder's; a map missing there
# is found beside the program, then in prefix/share/zemta, the working
# directory's own copy winning; a picture's name is never looked for; the
# messages name the file as opened, or as given. Then the settings menu in a
# real terminal finds its default map the same way.
source "$(dirname "$0")/lib.sh"

prefix="$e2e_work/prefix"
here="$e2e_work/here"
mkdir -p "$prefix/bin" "$prefix/share/zemta" "$here/maps" "$here/pictures" "$e2e_work/links"
cp "$zemta" "$prefix/bin/zemta"
ln -s "$prefix/bin/zemta" "$e2e_work/links/zemta"

# A map of N rows, every row alike, so that a picture tells which map made it.
map_of() { for ((i = 0; i < $1; i++)); do printf '0000111100001111\r\n'; done; }
# The rows of a picture: its lines that do not continue a row, less the header.
rows() { LC_ALL=C grep -c -v $'^\e\\[A' "$1" | awk '{ print $1 - 1 }'; }
# Every file under the installation with its checksum.
installed() { (cd "$prefix" && find . -type f -exec md5sum {} + | sort); }

map_of 3 >"$here/maps/here.raw"
map_of 3 >"$here/here.raw"
map_of 5 >"$prefix/bin/BESIDE.RAW"
map_of 7 >"$prefix/share/zemta/SHARED.RAW"
map_of 5 >"$prefix/bin/BOTH.RAW"
map_of 7 >"$prefix/share/zemta/BOTH.RAW"
map_of 7 >"$prefix/share/zemta/YIN_YANG.RAW"
printf 'an older picture' >"$prefix/bin/KEEP.3D"
printf '\x89PNG\r\n\x1a\nnot really a picture' >"$prefix/share/zemta/BROKEN.PNG"

# Runs PROGRAM ARG... from the working directory `here`, without a terminal.
run_as() {
  local program=$1
  shift
  (cd "$here" && timeout 30 setsid -w "$program" "$@" </dev/null >"$e2e_work/stdout" 2>"$e2e_work/stderr")
}
run() { run_as "$prefix/bin/zemta" "$@"; }

# Expects a run to make the picture PICTURE (relative to `here`) from a map
# of ROWS rows, with nothing on the standard streams.
expect_picture() {
  local status=$1 picture=$2 expected=$3 what=$4
  [ "$status" -eq 0 ] || { fail "$what: status $status ($(cat "$e2e_work/stderr"))"; return; }
  [ -s "$here/$picture" ] || { fail "$what: no $picture in the working directory"; return; }
  [ "$(rows "$here/$picture")" = "$expected" ] ||
    fail "$what: $picture has $(rows "$here/$picture") rows, not the $expected of the map expected"
  [ ! -s "$e2e_work/stdout" ] && [ ! -s "$e2e_work/stderr" ] || fail "$what: something was printed"
}

before=$(installed)

# Relative names, bare and with a folder, are the working directory's.
run here.raw bare.3d
expect_picture $? bare.3d 3 "bare names"
run maps/here.raw pictures/deep.3d
expect_picture $? pictures/deep.3d 3 "names with a folder"
run_as ../links/zemta maps/here.raw pictures/relative.3d
expect_picture $? pictures/relative.3d 3 "started by a relative path"

# A map missing here: beside the program, then in the data folder; beside
# the program first; letter case ignored there as here.
run BESIDE.RAW beside.3d
expect_picture $? beside.3d 5 "the map beside the program"
run SHARED.RAW shared.3d
expect_picture $? shared.3d 7 "the map in ../share/zemta"
run BOTH.RAW both.3d
expect_picture $? both.3d 5 "a map in both places"
run shared.raw lower.3d
expect_picture $? lower.3d 7 "the data folder's map ignoring case"
# Through a link on the PATH: the real program file's place counts.
(cd "$here" && PATH="$e2e_work/links:$PATH" timeout 30 setsid -w zemta SHARED.RAW linked.3d </dev/null \
  >"$e2e_work/stdout" 2>"$e2e_work/stderr")
expect_picture $? linked.3d 7 "started through a link on the PATH"
# The default names: the bundled map, the picture here.
run "" ""
expect_picture $? DEFAULT.3D 7 "the default names"

# The working directory's copy wins over the bundled one.
map_of 3 >"$here/BOTH.RAW"
run BOTH.RAW mine.3d
expect_picture $? mine.3d 3 "the working directory's copy"
map_of 3 >"$here/Beside.Raw"
run BESIDE.RAW mine-by-case.3d
expect_picture $? mine-by-case.3d 3 "the working directory's copy ignoring case"

# A picture's name is never looked for: KEEP.3D beside the program stays.
run SHARED.RAW KEEP.3D
expect_picture $? KEEP.3D 7 "an output named as a file beside the program"
[ "$(cat "$prefix/bin/KEEP.3D")" = "an older picture" ] || fail "the KEEP.3D beside the program changed"

# Messages: a name found nowhere as given, a bundled map as opened; an
# absolute name is never looked for elsewhere.
expect_error() {
  local status=$1 line=$2
  [ "$status" -eq 1 ] || fail "'$line': status $status, expected 1"
  [ "$(cat "$e2e_work/stderr")" = "zemta: $line" ] ||
    fail "standard error is '$(cat "$e2e_work/stderr")', expected 'zemta: $line'"
}
run NOWHERE.RAW nowhere.3d
expect_error $? "ERROR: Unable to Open Input file. (NOWHERE.RAW: No such file or directory)"
run "$here/SHARED.RAW" absolute.3d
expect_error $? "ERROR: Unable to Open Input file. ($here/SHARED.RAW: No such file or directory)"
run BROKEN.PNG broken.3d
expect_error $? "ERROR: Unable to read from Input file. ($prefix/share/zemta/BROKEN.PNG: truncated: the file ends before the picture does)"
run here.raw no/such/folder/out.3d
expect_error $? "ERROR: Unable to Open Output file. (no/such/folder/out.3d: No such file or directory)"
for picture in nowhere.3d absolute.3d broken.3d; do
  [ ! -e "$here/$picture" ] || fail "a failed run left $picture"
done

[ "$(installed)" = "$before" ] || {
  fail "files in the installation changed:"
  diff <(echo "$before") <(installed)
}

# --- The settings menu ---------------------------------------------------
# Its default map, YIN_YANG.RAW, from the data folder; its default picture,
# DEFAULT.3D, in the working directory.
rm -f "$here/DEFAULT.3D"
e2e_start menu bash -c 'cd "$1" && exec "$0"' "$prefix/bin/zemta" "$here"
e2e_wait_for "Selection:" || e2e_finish
e2e_keys C
e2e_wait_for "Press Any Key to Continue..." || e2e_finish
e2e_keys Space
e2e_wait_for "DEFAULT.3D successfully saved." || e2e_finish
e2e_keys Space
e2e_wait_for "Selection:" || e2e_finish
e2e_keys Q
e2e_check_restored 0
[ "$(rows "$here/DEFAULT.3D" 2>/dev/null)" = 7 ] || fail "the menu's picture is not the bundled map's"

e2e_finish
