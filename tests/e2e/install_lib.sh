# Shared by the tests of the installed programs (install_test.sh,
# installed_names_test.sh, package_test.sh): a build of the three programs
# of its own in a scratch folder, made and installed through the Makefile as
# a person does it, and the checks of an installed tree run from another
# folder. Source it, then:
#   install_make TARGET VAR=VALUE...   make TARGET in the source folder with
#                                      the scratch build; its output goes to
#                                      $work/make.log, shown when it fails
#   tree_of FOLDER                     every path under FOLDER with its type
#                                      and mode, sorted
#   files_of FOLDER                    the regular files under FOLDER
#   run_headless PROGRAM ARG...        PROGRAM without a terminal
#   check_programs PREFIX_FOLDER       the installed programs from elsewhere
#   check_manual_pages FOLDER          mandoc's lint and man -l of each page
#   check_completions FOLDER           each file loads and completes
#   fail MESSAGE / finish              count failures; the script's status
set -u
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build="$work/build"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

finish() {
  [ "$failures" -eq 0 ] && echo "all checks passed"
  exit $((failures > 0))
}

version=$(sed -n 's/^project(zemta VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")

# Everything installed, below the prefix.
installed_files="bin/zemta
bin/zemta-map
bin/zemta-view
share/bash-completion/completions/zemta
share/bash-completion/completions/zemta-map
share/bash-completion/completions/zemta-view
share/doc/zemta/LICENSE
share/doc/zemta/README.md
share/man/man1/zemta-map.1
share/man/man1/zemta-view.1
share/man/man1/zemta.1
share/zemta/YIN_YANG.RAW"

# The make that runs ctest may pass its flags and variables down through
# the environment: the scratch build takes none of them, and builds the
# programs alone, with at most four jobs.
install_make() {
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u DESTDIR -u PREFIX -u BUILD -u CMAKE_FLAGS \
    CMAKE_BUILD_PARALLEL_LEVEL=4 \
    make --no-print-directory -C "$source_dir" "$@" BUILD="$build" \
    CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMTA_TESTS=OFF" >"$work/make.log" 2>&1
  local status=$?
  if [ "$status" -ne 0 ]; then
    echo "make $* failed (status $status):"
    tail -n 40 "$work/make.log"
  fi
  return "$status"
}

tree_of() { (cd "$1" && find . -printf '%p %y %m\n' | LC_ALL=C sort); }

# Regular files below FOLDER, relative to it.
files_of() { (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort); }

run_headless() { timeout 20 setsid -w "$@" </dev/null; }

# The installed programs, started by their full path from a folder that
# holds nothing of the build: the version, the help, a picture from a map
# and a map from words by full names, the picture shown by zemta-view.
check_programs() {
  local bin="$1/bin" here="$work/elsewhere" status
  rm -rf "$here"
  mkdir -p "$here"
  (
    cd "$here" || exit 1
    out=$(run_headless "$bin/zemta" --version 2>&1)
    status=$?
    [ "$status" -eq 0 ] && [ "$out" = "zemta $version" ] ||
      echo "FAIL: zemta --version: status $status, '$out'"
    run_headless "$bin/zemta" --help >help.txt 2>&1
    status=$?
    [ "$status" -eq 0 ] && grep -q -- '-p' help.txt && grep -q -- '-c' help.txt ||
      echo "FAIL: zemta --help: status $status, $(head -c 200 help.txt)"
    run_headless "$bin/zemta-map" --help >map-help.txt 2>&1
    status=$?
    [ "$status" -eq 0 ] && grep -q 'zemta-map' map-help.txt ||
      echo "FAIL: zemta-map --help: status $status, $(head -c 200 map-help.txt)"

    printf '0000000000\r\n0001111000\r\n0012222100\r\n0001111000\r\n0000000000\r\n' >"$here/map.raw"
    run_headless "$bin/zemta" "$here/map.raw" "$here/full.3d" -w40 -p3 2>err.txt
    status=$?
    [ "$status" -eq 0 ] || echo "FAIL: zemta with full names: status $status, $(cat err.txt)"
    [ "$(head -c 13 "$here/full.3d" 2>/dev/null | od -An -c | tr -s ' ')" = " 033 [ 4 0 m 033 [ 2 J 033 [ 1 m" ] ||
      echo "FAIL: the picture written by full name does not begin as a picture"
    run_headless "$bin/zemta-view" "$here/full.3d" >view.txt 2>err.txt
    status=$?
    [ "$status" -eq 0 ] && [ "$(wc -l <view.txt)" -ge 5 ] ||
      echo "FAIL: zemta-view of the picture: status $status, $(wc -l <view.txt) lines, $(cat err.txt)"

    run_headless "$bin/zemta-map" --text HI --columns 30 -o "$here/hi.raw" 2>err.txt
    status=$?
    [ "$status" -eq 0 ] && grep -q '[1-9]' "$here/hi.raw" && ! grep -q $'[^0-9\r]' "$here/hi.raw" ||
      echo "FAIL: zemta-map --text: status $status, $(cat err.txt)"
  ) >"$work/programs.out"
  cat "$work/programs.out"
  failures=$((failures + $(grep -c '^FAIL' "$work/programs.out")))
}

# mandoc's lint at its strictest, and man -l with groff's warnings. The
# pages name one another and other commands in bold rather than by
# cross-reference, so that the lint is clean whatever manual pages the
# machine holds: any message at all fails.
check_manual_pages() {
  local folder=$1 page messages
  if ! command -v mandoc >/dev/null; then
    bash "$source_dir/scripts/setup.sh" mandoc >/dev/null 2>&1
  fi
  for page in zemta zemta-map zemta-view; do
    [ -f "$folder/$page.1" ] || { fail "$folder/$page.1 is missing"; continue; }
    if command -v mandoc >/dev/null; then
      messages=$(mandoc -T lint -W style "$folder/$page.1" 2>&1) || messages="status $? $messages"
      [ -z "$messages" ] || fail "mandoc -T lint $page.1: $messages"
    else
      echo "SKIP: mandoc is not installed and cannot be (bash scripts/setup.sh mandoc); $page.1 not linted"
    fi
    if command -v man >/dev/null; then
      messages=$(MANWIDTH=80 man --warnings -l "$folder/$page.1" 2>&1 >"$work/$page.txt")
      [ -z "$messages" ] || fail "man -l $page.1 warns: $messages"
      grep -q "^NAME" "$work/$page.txt" && grep -q "^ *$page " "$work/$page.txt" ||
        fail "man -l $page.1 shows no NAME section naming $page"
    else
      echo "SKIP: man is not installed; $page.1 not rendered"
    fi
  done
}

# What bash completes for the words given, with the last one being typed,
# in FOLDER: the function the file registers is called as bash calls it.
complete_words() {
  local file=$1 folder=$2
  shift 2
  (cd "$folder" && bash --norc --noprofile -c '
    file=$1; shift
    source "$file" || exit 1
    function=$(complete -p "$1" | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$file" "$@" 2>&1 | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
}

check_completions() {
  local folder=$1 name loaded got words expected
  for name in zemta zemta-map zemta-view; do
    loaded=$(bash --norc --noprofile -c 'source "$1" && complete -p "$2"' _ "$folder/$name" "$name" 2>&1)
    case $loaded in
      "complete -F "*" $name") ;;
      *) fail "$folder/$name does not register a completion for $name: $loaded" ;;
    esac
  done
  local files="$work/completion files"
  mkdir -p "$files/sub"
  : >"$files/map.raw"
  : >"$files/MAP two.png"
  # words typed | what is offered, sorted
  while IFS='|' read -r words expected; do
    read -r -a argv <<<"$words"
    # A trailing blank in the words is an empty word being typed.
    [[ $words == *" " ]] && argv+=("")
    name=${argv[0]}
    got=$(complete_words "$folder/$name" "$files" "${argv[@]}")
    [ "$got" = "$expected" ] || fail "completing '$words': '$got', expected '$expected'"
  done <<'EOF'
zemta ma|map.raw
zemta |MAP two.png map.raw sub
zemta -|--help --version -h
zemta map.raw o|
zemta in out -p1|-p1 -p10 -p11 -p12 -p13 -p14
zemta in out -t|-t1 -t10 -t11 -t12 -t2 -t3 -t4 -t5 -t6 -t7 -t8 -t9
zemta in out -f|-fno -fyes
zemta in out --|--author --cross-eyed --group --seed --steady --title
zemta in out --seed |
zemta in out -w|-w
zemta in out -w7|
zemta-map |MAP two.png map.raw sub
zemta-map -o m|map.raw
zemta-map --font = s|sub
zemta-map pic.png --l|--levels
zemta-map pic.png --columns |
zemta-map -t |1 10 11 12 2 3 4 5 6 7 8 9
zemta-map -f |no yes
zemta-map -c |
zemta-map -c --i|--invert
zemta-map -- -|
zemta-map --font -- --i|--invert
zemta-view |MAP two.png map.raw sub
zemta-view --h|--help --html
zemta-view -- -|
zemta-view in --png M|MAP two.png
EOF
}
