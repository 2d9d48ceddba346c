#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are present.
# As root it installs what is missing with apt-get; otherwise it names them.
# Arguments add packages that only some targets and tests need: chromium,
# imagemagick, mandoc (the manual pages' lint), dpkg-dev (make package's
# dependency list), clang for the fuzz build.
set -eu
packages=(g++ cmake ninja-build pkg-config clang-format libncurses-dev libgtest-dev libseccomp-dev tmux
          libpng-dev libjpeg62-turbo-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
          libansilove-dev libgif-dev "$@")
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing+=("$p") ;;
  esac
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: please install these Debian packages: ${missing[*]}" >&2
  echo "       sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
