#!/usr/bin/env bash
# make package from a build of the programs alone: one .deb in the build
# folder holding exactly what make install puts under /usr, its control
# fields (name, section, maintainer, a description, dependencies found by
# dpkg-shlibdeps), and its contents unpacked into a scratch folder run from
# another folder. The package is never installed here. Packaging leaves the
# manifest that make uninstall reads as make install wrote it.
source "$(dirname "$0")/install_lib.sh"

if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: dpkg-deb is not installed: no Debian package is made"
  exit 0
fi
command -v dpkg-shlibdeps >/dev/null || bash "$source_dir/scripts/setup.sh" dpkg-dev >/dev/null 2>&1
if ! command -v dpkg-shlibdeps >/dev/null; then
  echo "SKIP: dpkg-shlibdeps (dpkg-dev) is not installed and cannot be: no Debian package is made"
  exit 0
fi

staged="$work/staged"
# The default prefix, /usr/local, so that a manifest of /usr would show.
install_make install DESTDIR="$staged" || { fail "make install failed"; finish; }
manifest=$(cat "$build/install_manifest.txt")
install_make package || { fail "make package failed"; finish; }

shopt -s nullglob
packages=("$build"/*.deb)
[ ${#packages[@]} -eq 1 ] || { fail "the build folder holds ${#packages[@]} packages: ${packages[*]}"; finish; }
deb=${packages[0]}
[ "$(basename "$deb")" = "zemta_${version}_$(dpkg --print-architecture).deb" ] || fail "the package is named $(basename "$deb")"
[ "$(cat "$build/install_manifest.txt")" = "$manifest" ] || fail "make package changed the manifest of make install"

# The files, by dpkg-deb's listing: those of make install, under /usr.
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | LC_ALL=C sort)
[ "$listed" = "$(sed 's|^|usr/|' <<<"$installed_files")" ] || {
  fail "the package's files differ from those expected:"
  diff <(sed 's|^|usr/|' <<<"$installed_files") <(echo "$listed")
}
dpkg-deb -c "$deb" | awk '{ print $2 }' | grep -v -x root/root && fail "files in the package not owned by root"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zemta ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
case $(field Section) in graphics | utils) ;; *) fail "Section: $(field Section)" ;; esac
grep -q '<.*@.*>' <<<"$(field Maintainer)" || fail "Maintainer: $(field Maintainer)"
[ "$(field Description | wc -l)" -ge 3 ] || fail "Description: $(field Description)"
depends=$(field Depends)
# The package names alone, without versions, one a line.
depended=$(sed 's/ *([^)]*)//g; s/ *[,|] */\n/g' <<<"$depends")
for library in libc6 libstdc++6 libncursesw6 libpng16-16 libjpeg62-turbo libfreetype6 libfontconfig1 libansilove1; do
  grep -q -F -x "$library" <<<"$depended" || fail "Depends does not name $library: $depends"
done

# Unpacked, the package is a tree like that of make install.
root="$work/unpacked"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
check_programs "$root/usr"
check_manual_pages "$root/usr/share/man/man1"
check_completions "$root/usr/share/bash-completion/completions"

finish
