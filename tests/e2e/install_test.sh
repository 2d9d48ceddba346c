#!/usr/bin/env bash
# make install into a scratch DESTDIR, as a packager stages it, from a build
# of the programs alone: exactly the programs, the bundled map, the manual
# pages, the completions and the documents; the programs run from another
# folder; the pages pass mandoc's lint; the completions load and complete.
# Then make uninstall leaves the tree as it was before, folders that were
# there before (empty or not) included. The same for the default prefix,
# installed twice over.
source "$(dirname "$0")/install_lib.sh"

root="$work/root"
# Folders the install finds already there: an empty one, and one holding a
# page of another program.
mkdir -p "$root/usr/bin" "$root/usr/share/man/man1"
echo '.TH OTHER 1' >"$root/usr/share/man/man1/other.1"
before=$(tree_of "$root")

install_make install PREFIX=/usr DESTDIR="$root" || { fail "make install failed"; finish; }
expected=$(printf '%s\n' "$installed_files" | sed 's|^|usr/|'; echo usr/share/man/man1/other.1)
got=$(files_of "$root")
[ "$got" = "$(LC_ALL=C sort <<<"$expected")" ] || {
  fail "the installed files differ from those expected:"
  diff <(LC_ALL=C sort <<<"$expected") <(echo "$got")
}
for program in zemta zemta-map zemta-view; do
  [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program is not executable"
done
cmp -s "$root/usr/share/zemta/YIN_YANG.RAW" "$source_dir/data/YIN_YANG.RAW" ||
  fail "usr/share/zemta/YIN_YANG.RAW is not the bundled map"
grep -q '^MIT License' "$root/usr/share/doc/zemta/LICENSE" || fail "the licence installed is not MIT's"

check_programs "$root/usr"
check_manual_pages "$root/usr/share/man/man1"
check_completions "$root/usr/share/bash-completion/completions"

install_make uninstall DESTDIR="$root" || { fail "make uninstall failed"; finish; }
after=$(tree_of "$root")
[ "$after" = "$before" ] || {
  fail "make uninstall did not leave the tree as it was:"
  diff <(echo "$before") <(echo "$after")
}

# The default prefix, /usr/local, into an empty DESTDIR; installing twice
# over changes nothing of what uninstall removes.
fresh="$work/fresh"
mkdir -p "$fresh"
install_make install DESTDIR="$fresh" || { fail "make install failed"; finish; }
[ "$(files_of "$fresh")" = "$(sed 's|^|usr/local/|' <<<"$installed_files")" ] ||
  fail "with the default prefix: $(files_of "$fresh" | tr '\n' ' ')"
install_make install DESTDIR="$fresh" || { fail "make install failed"; finish; }
install_make uninstall DESTDIR="$fresh" || { fail "make uninstall failed"; finish; }
[ -z "$(ls -A "$fresh")" ] || fail "make uninstall left $(cd "$fresh" && find . | tr '\n' ' ')"

finish
