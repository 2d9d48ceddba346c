#!/usr/bin/env bash
# zemta-view's command line, a table of cases: what each prints on the
# standard output and the standard error, its exit status, and whether the
# output it names is written. --help and --version answer on the standard
# output with status 0; an unknown option or a missing value is one line
# naming it and the usage line, status 2; options may come after FILE, a
# value joined with "=" or apart, and "--" ends the options.
set -u
view=${ZEMTA_VIEW:?path of the built zemta-view}
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$(sed -n 's/^project(zemta VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"
# The usage's first line, on the standard output after --help; the whole of
# it, its lines joined by "|", on the standard error.
usage_line="usage: zemta-view FILE [--png OUT.png] [--html OUT.html] [--text OUT.txt]"
usage="$usage_line|                  [--gif OUT.gif] [--fps N] [--full] [--reveal[=shade|map]] [--cross-eyed]"
usage="$usage|       zemta-view --play FILE [--fps N | --baud N] [--reveal [--cross-eyed]]"
printf '\033[40m\033[2J\033[1m\r\n\033[33mhi\r\n' >"$work/ok.3D"
cd "$work" || exit 1

# check STATUS STDOUT-FIRST-LINE STDERR OUT.txt-WRITTEN ARGUMENT...
#   STDERR is the whole standard error, lines joined by "|" ("" for none);
#   OUT.txt-WRITTEN is yes or no: whether the file out.txt exists after.
check() {
  local status=$1 out_line=$2 err=$3 written=$4
  shift 4
  rm -f out.txt
  timeout 20 "$view" "$@" </dev/null >stdout 2>stderr
  local got=$?
  local what="zemta-view $*"
  [ "$got" -eq "$status" ] || fail "$what: status $got, not $status"
  [ "$(head -n 1 stdout)" = "$out_line" ] || fail "$what: stdout starts '$(head -n 1 stdout)', not '$out_line'"
  [ "$(paste -sd '|' stderr)" = "$err" ] || fail "$what: stderr '$(paste -sd '|' stderr)', not '$err'"
  if [ "$written" = yes ]; then
    [ -s out.txt ] || fail "$what: out.txt not written"
  else
    [ ! -e out.txt ] || fail "$what: out.txt written"
  fi
}

cp ok.3D ./-dash.3D
picture=$("$view" ok.3D | head -n 1)
[ -n "$picture" ] || fail "zemta-view ok.3D shows nothing"
check 0 "$usage_line" "" no --help
check 0 "$usage_line" "" no -h
check 0 "$usage_line" "" no ok.3D --text out.txt --help
check 0 "$usage_line" "" no --help --jpeg x
check 0 "zemta-view $version" "" no --version
check 0 "zemta-view $version" "" no --vers
check 0 "zemta-view $version" "" no missing.3D --version
check 0 "" "" yes ok.3D --text out.txt
check 0 "" "" yes --text out.txt ok.3D
check 0 "" "" yes --text=out.txt ok.3D
check 0 "" "" yes --te out.txt ok.3D
check 0 "$picture" "" no -- -dash.3D
check 0 "" "" yes --text out.txt -- -dash.3D
check 2 "" "zemta-view: unknown option '--jpeg'|$usage" no ok.3D --jpeg x --text out.txt
check 2 "" "zemta-view: unknown option '--jpeg'|$usage" no ok.3D --text out.txt --jpeg=x
check 2 "" "zemta-view: unknown option '-x'|$usage" no ok.3D -x --text out.txt
check 2 "" "zemta-view: unknown option '-x'|$usage" no ok.3D -xh --text out.txt
check 2 "" "zemta-view: ambiguous option '--h' (--help, --html)|$usage" no ok.3D --h --text out.txt
check 2 "" "zemta-view: option '--png' needs a value|$usage" no ok.3D --text out.txt --png
check 2 "" "zemta-view: option '--help' takes no value|$usage" no ok.3D --help=yes
check 2 "" "zemta-view: unknown option '--\\x1b[2J'|$usage" no ok.3D $'--\e[2J' --text out.txt
check 1 "" "zemta-view: -x: No such file or directory" no --text out.txt -- -x
check 1 "" "zemta-view: more than one FILE|$usage" no ok.3D --text out.txt ok.3D
# The reveal: its two forms, shortened too; a form it does not know and a
# cross-eyed reading without a reveal are mistakes; a value apart is FILE.
printf '\033[40m\033[2J\033[1m\r\n' >stereo.3D
for row in 1 2 3; do printf 'ABCDEFGHIJKLABCDEFGHIJKLABCDEFGHIJKL\r\n' >>stereo.3D; done
check 0 "" "" yes stereo.3D --reveal=map --text out.txt
check 0 "" "" yes stereo.3D --rev --text out.txt
check 0 "" "" yes stereo.3D --reveal=shade --cross-eyed --text out.txt
check 0 "" "" yes --full ok.3D --text out.txt
check 0 $'000000000000000000000000\r' "" no stereo.3D --reveal=map
check 1 "" "zemta-view: --reveal=depth: the reveal is shade or map|$usage" no stereo.3D --reveal=depth --text out.txt
check 1 "" "zemta-view: --cross-eyed tells how to read a reveal: give --reveal too|$usage" no ok.3D --cross-eyed --text out.txt
check 1 "" "zemta-view: more than one FILE|$usage" no stereo.3D --reveal map --text out.txt
check 2 "" "zemta-view: option '--full' takes no value|$usage" no ok.3D --full=yes --text out.txt
check 1 "" "zemta-view: ok.3D: no repeating pattern: the picture hides no depth that can be read" no ok.3D --reveal --text out.txt

check 2 "" "zemta-view: ambiguous option '--p' (--png, --play)|$usage" no ok.3D --p out.txt
check 2 "" "zemta-view: option '--fps' needs a value|$usage" no ok.3D --html out.txt --fps
check 2 "" "zemta-view: option '--play' takes no value|$usage" no ok.3D --play=yes
# The frame rate and the modem's speed: whole numbers in range, each with
# the outputs it paces.
check 0 "" "" yes ok.3D --html out.txt --fps 60
check 0 "" "" yes ok.3D --fps=1 --gif out.txt
for fps in 0 61 1.5 x -3 "" 00000000010000; do
  check 1 "" "zemta-view: --fps $fps: not a whole number from 1 to 60|$usage" no ok.3D --html out.txt --fps="$fps"
done
check 1 "" "zemta-view: --baud 0: not a whole number from 1 to 10000000|$usage" no --play ok.3D --baud 0
check 1 "" "zemta-view: --baud 10000001: not a whole number from 1 to 10000000|$usage" no --play ok.3D --baud 10000001
check 1 "" "zemta-view: --fps is for --play, --gif and --html|$usage" no ok.3D --text out.txt --fps 5
check 1 "" "zemta-view: --baud is for --play|$usage" no ok.3D --text out.txt --baud 2400
check 1 "" "zemta-view: --play shows FILE in the terminal and writes no output|$usage" no --play ok.3D --text out.txt
check 1 "" "zemta-view: --fps and --baud cannot go together: at a modem's speed the file sets the pace|$usage" \
  no --play ok.3D --fps 5 --baud 2400

check 1 "" "zemta-view: --play shows pictures, not the map of digits --reveal=map writes|$usage" no --play stereo.3D --reveal=map

# The help names every option; written to a full disk it fails.
"$view" --help >help.txt
for option in --png --html --text --gif --full --reveal --reveal=map --cross-eyed --play --fps --baud --help -h \
  --version; do
  grep -q -- "$option" help.txt || fail "the help does not name $option"
done
if [ -w /dev/full ]; then
  "$view" --help >/dev/full 2>/dev/null
  [ $? -eq 1 ] || fail "--help to a full disk did not fail with status 1"
fi

[ "$failures" -eq 0 ] && echo "all zemta-view command line checks passed"
exit $((failures > 0))
