#!/usr/bin/env bash
# What a run leaves of its output, the same for zemta, zemta-map and
# zemta-view, each case run for the three programs without a terminal:
#   - the input named as the output (by its name, a symbolic link, a hard
#     link, another spelling, the standard output) is refused in one line,
#     status 1, before anything is written;
#   - a file-size limit stops the run midway: "File too large", status 1, no
#     signal, and an older file, in a folder or under /dev/shm, as it was;
#   - a pipe whose reader has gone: "Broken pipe" for a named output; the
#     standard output of a filter ends quietly with status 1;
#   - a file in a folder the user may not write to, or one of another user's,
#     is refused as one that cannot be replaced safely, never written in
#     place;
#   - too little memory (ulimit -v) ends with "PROGRAM: out of memory" and
#     status 1, never an abort;
#   - names with control bytes in them reach the standard error escaped.
set -u
zemta=${ZEMTA:?path of zemta}
map=${ZEMTA_MAP:?path of zemta-map}
view=${ZEMTA_VIEW:?path of zemta-view}
work=$(mktemp -d)
shm=""
cleanup() {
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
  [ -n "$shm" ] && rm -rf "$shm"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

export LC_ALL=C
programs=(zemta zemta-map zemta-view)

# Every run is bounded in time and in the size of the files it writes, so
# that a program that writes its input as its output (growing it as it
# reads) cannot fill the disk.
bounded() { timeout 20 bash -c 'ulimit -S -f 131072 && exec "$@"' bounded "$@"; }
mkdir "$work/in" "$work/out"
chmod 0755 "$work" "$work/out"

# The inputs, each making an output of a few MB, so that a limit of 1 MiB
# stops the run midway: a digit map for zemta, a picture for zemta-map
# (a map of 255 columns by 10000 rows), a picture of zemta's for zemta-view.
awk 'BEGIN { for (i = 0; i < 20000; i++) printf "0000111122223333444433332222111100000%d\r\n", i % 5 }' \
  >"$work/in/map.raw"
{
  printf 'P5\n400 300\n255\n'
  awk 'BEGIN { for (y = 0; y < 300; y++) for (x = 0; x < 400; x++) printf "%c", (x + y) % 200 + 30 }'
} >"$work/in/picture.pgm"
bounded setsid -w "$zemta" "$work/in/map.raw" "$work/in/picture.3d" </dev/null >/dev/null 2>&1 ||
  fail "the picture for zemta-view could not be made"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$work/in/font.ttf" 2>/dev/null
chmod -R a+rX "$work/in"

input_of() {
  case $1 in
    zemta) echo "$work/in/map.raw" ;;
    zemta-map) echo "$work/in/picture.pgm" ;;
    zemta-view) echo "$work/in/picture.3d" ;;
  esac
}

# Sets `cmd` to the command line of PROGRAM writing OUTPUT from INPUT;
# zemta-view's output option is FLAG (--text unless given).
command_of() {  # program input output [flag]
  case $1 in
    zemta) cmd=(setsid -w "$zemta" "$2" "$3") ;;
    zemta-map) cmd=("$map" "$2" --rows 10000 --columns 255 -o "$3") ;;
    zemta-view) cmd=("$view" "$2" "${4:---text}" "$3") ;;
  esac
}

# The line each program gives when the output cannot be opened, and when a
# write to it fails; names escaped as on the standard error.
escaped() { local text=${1//$'\e'/\\x1b}; printf '%s' "${text//$'\a'/\\x07}"; }
open_error() {  # program name reason
  if [ "$1" = zemta ]; then
    echo "zemta: ERROR: Unable to Open Output file. ($(escaped "$2"): $3)"
  else
    echo "$1: $(escaped "$2"): $3"
  fi
}
write_error() {  # program name reason
  if [ "$1" = zemta ]; then
    echo "zemta: ERROR: Unable to write to Output file. ($(escaped "$2"): $3)"
  else
    echo "$1: $(escaped "$2"): $3"
  fi
}

# Runs `cmd` (after PREFIX..., up to --) and checks: status 1, the standard
# error exactly LINE (or nothing for an empty LINE), no control byte on it.
expect_failure() {  # label line [prefix... --]
  local label=$1 line=$2
  shift 2
  local prefix=()
  if [ $# -gt 0 ]; then
    while [ "$1" != -- ]; do prefix+=("$1"); shift; done
  fi
  bounded "${prefix[@]}" "${cmd[@]}" </dev/null >"$work/stdout" 2>"$work/stderr"
  local status=$?
  [ "$status" -eq 1 ] || fail "$label: status $status, expected 1 ($(cat "$work/stderr"))"
  [ "$(cat "$work/stderr")" = "$line" ] || fail "$label: standard error '$(cat "$work/stderr")', expected '$line'"
  if grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$work/stderr"; then fail "$label: a control byte on the standard error"; fi
}

# The names in a folder and what every file there holds.
contents() { (cd "$1" && for name in $(ls -A); do printf '%s=%s\n' "$name" "$(md5sum <"$name")"; done); }

# ---- the input as the output
ln -s picture.3d "$work/in/link-to-3d"
ln -s map.raw "$work/in/link-to-raw"
ln -s picture.pgm "$work/in/link-to-pgm"
ln "$work/in/map.raw" "$work/in/hard.raw"
ln "$work/in/picture.pgm" "$work/in/hard.pgm"
ln "$work/in/picture.3d" "$work/in/hard.3d"
before=$(contents "$work/in")
for program in "${programs[@]}"; do
  input=$(input_of "$program")
  base=$(basename "$input")
  ext=${base##*.}
  names=("$input" "$work/in/link-to-$ext" "$work/in/hard.$ext" "$work/in/../in/./$base" "$work/out/../in/$base")
  for name in "${names[@]}"; do
    flags=("")
    [ "$program" = zemta-view ] && flags=(--text --html --png --gif)
    for flag in "${flags[@]}"; do
      command_of "$program" "$input" "$name" "$flag"
      expect_failure "$program${flag:+ $flag}, the input as $name" "$(open_error "$program" "$name" "it is the input file")"
    done
  done
  # A relative name from the input's folder (zemta resolves relative names
  # beside itself, so its relative spellings are tried above).
  if [ "$program" != zemta ]; then
    cd "$work/in" || exit 1
    command_of "$program" "$base" "./$base"
    expect_failure "$program, the input as ./$base from its folder" "$(open_error "$program" "./$base" "it is the input file")"
    cd - >/dev/null || exit 1
  fi
  # The standard output appended to the input: zemta names it /dev/stdout,
  # the others write there when given no output.
  case $program in
    zemta) command_of zemta "$input" /dev/stdout; expected=$(open_error zemta /dev/stdout "it is the input file") ;;
    zemta-map) cmd=("$map" "$input"); expected="zemta-map: standard output: it is the input file" ;;
    zemta-view) cmd=("$view" "$input"); expected="zemta-view: standard output: it is the input file" ;;
  esac
  expect_failure "$program, the standard output appending to the input" "$expected" \
    bash -c 'exec "$@" >>"$0"' "$input" --
done
# zemta-map's font is an input too.
if [ -s "$work/in/font.ttf" ]; then
  cmd=("$map" --text HI --font "$work/in/font.ttf" -o "$work/in/../in/font.ttf")
  expect_failure "zemta-map, the font as the output" "zemta-map: $work/in/../in/font.ttf: it is the font file"
fi
[ "$(contents "$work/in")" = "$before" ] || fail "an input was changed by a run that wrote it as its output"

# ---- a file-size limit: the older file as it was, in a folder and under /dev/shm
if [ -d /dev/shm ] && shm=$(mktemp -d -p /dev/shm 2>/dev/null); then
  folders=("$work/out" "$shm")
else
  echo "SKIP: no /dev/shm to make a folder in; the limit is tried in a folder of the disk only"
  shm=""
  folders=("$work/out")
fi
for folder in "${folders[@]}"; do
  for program in "${programs[@]}"; do
    input=$(input_of "$program")
    old="$folder/old-$program"
    printf 'an older file' >"$old"
    command_of "$program" "$input" "$old"
    expect_failure "$program, ulimit -f in $folder" "$(write_error "$program" "$old" "File too large")" \
      bash -c 'ulimit -f 1024 && exec "$@"' limited --
    [ "$(cat "$old")" = "an older file" ] || fail "$program, ulimit -f in $folder: the older file changed"
    [ "$(ls -A "$folder")" = "old-$program" ] || fail "$program, ulimit -f in $folder: the folder holds $(ls -A "$folder")"
    # Without the limit the file is replaced whole: a new file takes the name.
    inode=$(stat -c %i "$old")
    bounded "${cmd[@]}" </dev/null >/dev/null 2>"$work/stderr" || fail "$program in $folder: $(cat "$work/stderr")"
    [ "$(stat -c %i "$old")" != "$inode" ] || fail "$program in $folder: the file was written in place"
    [ "$(stat -c %s "$old")" -gt 1048576 ] || fail "$program in $folder: the output is not whole"
    rm -f "$old"
  done
done

# ---- a pipe whose reader has gone
# Descriptor 3 is a pipe to a reader that has already ended.
exec 3> >(exec true)
wait $!
for program in "${programs[@]}"; do
  input=$(input_of "$program")
  command_of "$program" "$input" /dev/stdout
  expect_failure "$program, /dev/stdout to a closed pipe" "$(write_error "$program" /dev/stdout "Broken pipe")" \
    bash -c 'exec "$@" >&3' closed --
done
# A filter's standard output: the reader has what it wanted.
cmd=("$map" "$(input_of zemta-map)")
expect_failure "zemta-map, the standard output to a closed pipe" "" bash -c 'exec "$@" >&3' closed --
cmd=("$view" "$(input_of zemta-view)")
expect_failure "zemta-view, the standard output to a closed pipe" "" bash -c 'exec "$@" >&3' closed --
exec 3>&-

# ---- a folder the user may not write to, and a file of another user's
# As root the runs become nobody; as anyone else they stay that user, and
# another user's file cannot be made.
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  as_user=(env)
fi
runs_as_user() {
  local binary
  for binary in "$zemta" "$map" "$view"; do "${as_user[@]}" "$binary" --version >/dev/null 2>&1 || return 1; done
  "${as_user[@]}" test -r "$work/in/map.raw"
}
if ! runs_as_user; then
  echo "SKIP: the programs cannot be run as a user other than root here"
else
  for program in "${programs[@]}"; do
    input=$(input_of "$program")
    for closed in "$work/closed-$program" "$work/closed"$'\e[2J'"$program"; do
      mkdir "$closed"
      printf 'an older file' >"$closed/out"
      chmod 0666 "$closed/out"
      chmod 0555 "$closed"
      command_of "$program" "$input" "$closed/out"
      expect_failure "$program, a folder the user may not write to" \
        "$(open_error "$program" "$closed/out" "cannot be replaced safely: its folder $(escaped "$closed") is not writable")" \
        "${as_user[@]}" --
      [ "$(cat "$closed/out")" = "an older file" ] || fail "$program, an unwritable folder: the file changed"
      [ "$(ls -A "$closed")" = out ] || fail "$program, an unwritable folder: the folder holds $(ls -A "$closed")"
    done
    if [ "$(id -u)" -eq 0 ]; then
      mkdir -p "$work/open"
      chmod 0777 "$work/open"
      printf 'an older file' >"$work/open/roots-$program"
      chmod 0666 "$work/open/roots-$program"
      command_of "$program" "$input" "$work/open/roots-$program"
      expect_failure "$program, another user's file" \
        "$(open_error "$program" "$work/open/roots-$program" "cannot be replaced safely: its owner and group cannot be kept")" \
        "${as_user[@]}" --
      [ "$(cat "$work/open/roots-$program")" = "an older file" ] || fail "$program, another user's file: it changed"
      [ "$(stat -c %u "$work/open/roots-$program")" = 0 ] || fail "$program, another user's file: its owner changed"
    fi
  done
  [ "$(id -u)" -eq 0 ] || echo "SKIP: not root; another user's file is not tried"
fi

# ---- too little memory
# From the smallest limit at which the program starts (it prints its
# version), a run either makes its output, ends with one line and status 1
# (the out-of-memory line, or a library's refusal that names the output),
# or cannot start at all (the loader's 127); never a signal. One of the
# limits must give the out-of-memory line, and a failed run leaves the
# older file as it was.
if ldd "$zemta" "$map" "$view" | grep -q -e libasan -e libtsan; then
  echo "SKIP: a sanitizer build reserves more address space than any limit tried"
else
  for program in "${programs[@]}"; do
    case $program in
      zemta) binary=$zemta; input="$work/in/picture.pgm" ;;  # zemta reads the picture as its map
      zemta-map) binary=$map; input=$(input_of zemta-map) ;;
      zemta-view) binary=$view; input=$(input_of zemta-view) ;;
    esac
    start=""
    for ((limit = 1000; limit <= 1000000; limit += 1000)); do
      if (ulimit -v "$limit" && exec "$binary" --version) >/dev/null 2>&1; then start=$limit; break; fi
    done
    [ -n "$start" ] || { fail "$program: does not start under any limit up to 1000000 KiB"; continue; }
    start=$((start - 1000))
    # Fine steps: what a program sets aside at its start may be a few MiB;
    # finer ones first, as the stretch between loading the program and
    # reading its input may be a fifth of one.
    said=0
    for ((limit = start; limit < start + 24000; limit += limit < start + 2000 ? 100 : 250)); do
      old="$work/out/memory-$program"
      printf 'an older file' >"$old"
      command_of "$program" "$input" "$old" --png  # zemta-view keeps every row for a PNG
      bounded bash -c 'ulimit -v "$0" && exec "$@"' "$limit" "${cmd[@]}" </dev/null >/dev/null 2>"$work/stderr"
      status=$?
      case $status in
        0 | 127) ;;
        1)
          [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$program, ulimit -v $limit: '$(cat "$work/stderr")'"
          grep -qx "$program: out of memory" "$work/stderr" && said=1
          [ "$(cat "$old")" = "an older file" ] || fail "$program, ulimit -v $limit: the older file changed"
          ;;
        *) fail "$program, ulimit -v $limit: status $status ($(cat "$work/stderr"))" ;;
      esac
      [ "$(ls -A "$work/out")" = "memory-$program" ] || fail "$program, ulimit -v $limit: left $(ls -A "$work/out")"
      rm -f "$old"
    done
    [ "$said" = 1 ] || fail "$program: no limit from $start KiB gave '$program: out of memory'"
  done
fi

# ---- names with control bytes, on every other way a run fails
osc=$'\e]52;c;aGk=\a'
clear=$'\e[2J'
for program in "${programs[@]}"; do
  input=$(input_of "$program")
  command_of "$program" "$work/no$osc.in" "$work/out/new"
  bounded "${cmd[@]}" </dev/null >/dev/null 2>"$work/stderr"
  [ $? -eq 1 ] && grep -qF 'no\x1b]52;c;aGk=\x07.in' "$work/stderr" && ! grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$work/stderr" ||
    fail "$program, a missing input with controls in its name: '$(cat "$work/stderr")'"
  command_of "$program" "$input" "$work/gone$clear/out"
  expect_failure "$program, a missing folder with controls in its name" \
    "$(open_error "$program" "$work/gone$clear/out" "No such file or directory")"
  cp "$input" "$work/in/$program$clear"
  command_of "$program" "$work/in/$program$clear" "$work/in/$program$clear"
  expect_failure "$program, the input as the output, controls in its name" \
    "$(open_error "$program" "$work/in/$program$clear" "it is the input file")"
  command_of "$program" "$input" "$work/out/$program$osc"
  expect_failure "$program, ulimit -f, controls in the name" \
    "$(write_error "$program" "$work/out/$program$osc" "File too large")" bash -c 'ulimit -f 1024 && exec "$@"' limited --
done
cmd=("$map" --text HI --font "f$clear.ttf")
expect_failure "zemta-map, a font with controls in its name" \
  "zemta-map: font 'f\\x1b[2J.ttf': no installed font of that name (fc-list shows the installed ones)"
[ -z "$(ls -A "$work/out")" ] || fail "files left: $(ls -A "$work/out")"

[ "$failures" -eq 0 ] && echo "all output safety checks passed"
exit $((failures > 0))
