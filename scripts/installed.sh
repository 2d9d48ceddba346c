#!/usr/bin/env bash
# The bookkeeping of `make install` and `make uninstall` in a build folder.
#
#   installed.sh folders BUILD PREFIX   before an install: notes in
#                                       BUILD/install_folders.txt each folder
#                                       the install is about to make
#   installed.sh remove BUILD           removes every file of
#                                       BUILD/install_manifest.txt (CMake's
#                                       list of what it installed), then
#                                       those of the noted folders that hold
#                                       them and are empty now
#
# Both honour DESTDIR as `cmake --install` does: the manifest names the
# files without it. Nothing is removed that the install did not put there:
# a folder that was there before stays, empty or not.
set -eu
command=${1:?folders or remove}
build=${2:?build folder}
record="$build/install_folders.txt"

# An absolute spelling of a path that may not exist yet.
absolute() { realpath -m -- "$1"; }

case $command in
  folders)
    prefix=${3:?prefix}
    destinations="$build/install_destinations.txt"
    [ -r "$destinations" ] || { echo "installed.sh: $destinations: not found (configure the build first)" >&2; exit 1; }
    noted=()
    # Folders noted by an earlier install that are still there were made by
    # it, and a new install into them does not make them again.
    if [ -r "$record" ]; then
      while IFS= read -r folder || [ -n "$folder" ]; do
        [ -d "$folder" ] && noted+=("$folder")
      done <"$record"
    fi
    while IFS= read -r destination || [ -n "$destination" ]; do
      [ -n "$destination" ] || continue
      case $destination in
        /*) folder=$(absolute "${DESTDIR:-}$destination") ;;
        *) folder=$(absolute "${DESTDIR:-}$prefix/$destination") ;;
      esac
      # The folder and each missing one above it.
      while [ "$folder" != / ] && [ ! -e "$folder" ]; do
        noted+=("$folder")
        folder=$(dirname -- "$folder")
      done
    done <"$destinations"
    if [ ${#noted[@]} -gt 0 ]; then
      printf '%s\n' "${noted[@]}" | sort -u >"$record.new"
    else
      : >"$record.new"
    fi
    mv -- "$record.new" "$record"
    ;;
  remove)
    manifest="$build/install_manifest.txt"
    [ -r "$manifest" ] || { echo "installed.sh: $manifest: not found (nothing was installed from $build)" >&2; exit 1; }
    candidates=()
    while IFS= read -r file || [ -n "$file" ]; do
      [ -n "$file" ] || continue
      path=$(absolute "${DESTDIR:-}$file")
      if [ -L "$path" ] || [ -f "$path" ]; then
        echo "-- Removing: $path"
        rm -f -- "$path"
      fi
      folder=$(dirname -- "$path")
      while [ "$folder" != / ]; do
        candidates+=("$folder")
        folder=$(dirname -- "$folder")
      done
    done <"$manifest"
    # The noted folders above the removed files, the deepest first; rmdir
    # leaves any that still hold something.
    if [ -r "$record" ] && [ ${#candidates[@]} -gt 0 ]; then
      printf '%s\n' "${candidates[@]}" | sort -u | grep -Fx -f "$record" | sort -r |
        while IFS= read -r folder || [ -n "$folder" ]; do
          if [ -d "$folder" ] && rmdir -- "$folder" 2>/dev/null; then
            echo "-- Removing: $folder/"
          fi
        done
    fi
    ;;
  *)
    echo "installed.sh: unknown command $command" >&2
    exit 1
    ;;
esac
