#!/usr/bin/env bash
# The manual pages and the bash completions of the source tree against the
# built programs, so that they cannot drift from the command lines: every
# option a program's --help names ("--" included) is a flag of its page, as
# mandoc parses the page (.Fl); the completion offers exactly the help's
# options where an option is typed ("-"), and exactly its long ones for
# "--". The pages pass mandoc's lint and the completions complete as they
# do once installed (install_lib.sh). A page with an option taken out is
# caught, so the comparison is known to look.
source "$(dirname "$0")/install_lib.sh"

declare -A binary=([zemta]=${ZEMTA:?} [zemta-map]=${ZEMTA_MAP:?} [zemta-view]=${ZEMTA_VIEW:?})
man_dir="$source_dir/man"
completion_dir="$source_dir/completions"

check_manual_pages "$man_dir"
check_completions "$completion_dir"

# The options a help text names, one a line, sorted: "-x" (a letter after a
# dash, whatever follows it: -w60, -c(message)), "--long-name", and "--"
# alone. A dash inside a word (zemta-map, 0-9) or alone (- reads the
# standard input) names none.
help_options() {
  grep -oE '(^|[^[:alnum:]_-])-(-[[:alpha:]][[:alpha:]-]*|[[:alpha:]]|-([^[:alnum:]-]|$))' |
    sed -E 's/^[^-]//; s/^(--[[:alpha:]][[:alpha:]-]*|-[[:alpha:]]|--).*/\1/' | LC_ALL=C sort -u
}

# The flags of a page as mandoc parses it: each Fl element is a dash before
# the text beneath it in the syntax tree ("Fl -" is "--").
page_flags() {
  mandoc -T tree "$1" | awk '
    { match($0, /^ */); indent = RLENGTH; text = substr($0, indent + 1) }
    pending && indent > flag_indent && text ~ / \(text\) / {
      sub(/ \(text\) .*$/, "", text); print "-" text; pending = 0; next
    }
    pending { print "-"; pending = 0 }
    text ~ /^Fl \(elem\)/ { pending = 1; flag_indent = indent }
    END { if (pending) print "-" }' | LC_ALL=C sort -u
}

# The options of the list given that PAGE does not have as flags.
page_misses() {
  local page=$1
  shift
  LC_ALL=C comm -23 <(printf '%s\n' "$@" | LC_ALL=C sort -u) <(page_flags "$page") | tr '\n' ' ' | sed 's/ $//'
}

# What the completion of PROGRAM offers, one a line, sorted, for the word
# TYPED after each list of words in PLACES (";" between the lists).
offers() {
  local program=$1 typed=$2 places=$3 place words
  IFS=';' read -r -a place_list <<<"$places;"
  for place in "${place_list[@]}"; do
    read -r -a words <<<"$place"
    complete_words "$completion_dir/$program" "$work" "$program" "${words[@]}" "$typed" | tr ' ' '\n'
    echo
  done | grep -v '^$' | LC_ALL=C sort -u
}

one_line() { tr '\n' ' ' | sed 's/ $//'; }

if command -v mandoc >/dev/null; then can_parse_pages=yes; else can_parse_pages=no; fi
[ "$can_parse_pages" = yes ] || echo "SKIP: mandoc is not installed and cannot be (bash scripts/setup.sh mandoc); the pages' flags not compared"

paged=""
# The places where an option may be typed, by program: the completions
# offered at the places of one line, taken together, are every option of
# the help. zemta takes the help and the version first, its other options
# after the two names; the others take any option anywhere before "--".
while IFS='|' read -r program places; do
  help=$(run_headless "${binary[$program]}" --help 2>&1)
  status=$?
  options=$(help_options <<<"$help")
  [ "$status" -eq 0 ] && grep -qx -- --help <<<"$options" && grep -qx -- --version <<<"$options" ||
    { fail "$program --help: status $status, options read from it: '$(one_line <<<"$options")'"; continue; }

  if [ "$can_parse_pages" = yes ] && [[ " $paged " != *" $program "* ]]; then
    paged+=" $program"
    # shellcheck disable=SC2086 # one option a word
    missing=$(page_misses "$man_dir/$program.1" $options)
    [ -z "$missing" ] || fail "$program.1 lacks the options $missing of $program --help"
  fi

  expected=$(grep -vx -- -- <<<"$options" | one_line)
  got=$(offers "$program" - "$places" | one_line)
  [ "$got" = "$expected" ] || fail "the completion of $program offers '$got' for '-' after '$places', not '$expected'"
  expected=$(grep -x -- '--..*' <<<"$options" | one_line)
  got=$(offers "$program" -- "$places" | one_line)
  [ "$got" = "$expected" ] || fail "the completion of $program offers '$got' for '--' after '$places', not '$expected'"
done <<'EOF'
zemta|;in.raw out.3d
zemta-map|
zemta-map|picture.png
zemta-map|-o map.raw picture.png -w60
zemta-view|
zemta-view|picture.3d --png out.png
EOF

# The comparison catches a flag taken out of a page, however it was given.
if [ "$can_parse_pages" = yes ]; then
  sed '/Fl -version/d' "$man_dir/zemta-view.1" >"$work/zemta-view.1"
  got=$(page_misses "$work/zemta-view.1" --version --png -h)
  [ "$got" = --version ] || fail "zemta-view.1 without --version: the comparison finds '$got' missing"
  sed 's/Fl -png/Ar png/' "$man_dir/zemta-view.1" >"$work/zemta-view.1"
  got=$(page_misses "$work/zemta-view.1" --version --png -h)
  [ "$got" = --png ] || fail "zemta-view.1 without --png: the comparison finds '$got' missing"
fi

finish
