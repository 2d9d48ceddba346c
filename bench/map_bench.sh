#!/usr/bin/env bash
# Speed and memory of zemta-map, printed as one table.
#
# On two pictures made here, an 8000x6000 grey PNG (16 bits, a soft dome
# with fine noise, as a depth model writes) and a 4000x3000 colour JPEG
# (a noisy colour gradient, like a photograph), and a 100-frame 640x480 GIF
# (a bright disc crossing a dark gradient), it measures in one run:
#   - zemta-map with the default options (a 66-column map): wall time and
#     peak resident memory;
#   - the peer: ImageMagick's convert IN -colorspace Gray -resize 66x25!
#     OUT.pgm on the same file, the nearest standard tool doing the same
#     reduction; for the GIF, convert IN -coalesce -colorspace Gray -resize
#     66x24! OUT-%03d.pgm, every composed frame reduced alike.
# Every figure is the median of BENCH_RUNS rounds (default 5) after one
# warm-up round; each command is timed right after an untimed run of the
# same command, and each ratio is the median of the rounds' ratios.
#
# Environment: ZEMTA_MAP (default $BUILD/zemta-map, BUILD being make's build
# directory, default build), BENCH_RUNS, BENCH_KEEP=1 keeps the directory.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
map=$(bench_program ZEMTA_MAP zemta-map)

# ImageMagick is the peer and makes the pictures; GNU time reads the memory.
bash "$root/scripts/setup.sh" imagemagick time
[ -x "$map" ] || { echo "bench: no program at $map (make build first)" >&2; exit 1; }

bench_workdir zemta-map-bench

echo "bench: making the pictures in $work" >&2
# ImageMagick's own memory and disk limits would slow the peer with a disk
# cache on a small machine; they are raised for both the making and the runs.
export MAGICK_MEMORY_LIMIT=4GiB MAGICK_MAP_LIMIT=4GiB MAGICK_AREA_LIMIT=4GP MAGICK_DISK_LIMIT=16GiB
convert -size 800x600 radial-gradient:white-black -resize 8000x6000! \
  -attenuate 0.15 +noise Gaussian -colorspace Gray -depth 16 "$work/depth.png"
convert -size 400x300 gradient:orange-navy -resize 4000x3000! -attenuate 0.5 +noise Gaussian \
  -quality 90 "$work/photo.jpg"
frames=()
for i in $(seq 0 99); do
  frames+=('(' -size 640x480 gradient:gray20-gray5 -fill white -draw "circle $((i * 6)),240 $((i * 6 + 40)),240" ')')
done
convert -delay 4 "${frames[@]}" -layers optimize "$work/anim.gif"
identify "$work/depth.png" "$work/photo.jpg" >&2
identify "$work/anim.gif" | tail -n 1 >&2

pictures=(depth.png photo.jpg anim.gif)
# The peer's command for a picture.
peer() {
  case $1 in
    anim.gif) convert "$work/$1" -coalesce -colorspace Gray -resize '66x24!' "$work/peer-%03d.pgm" ;;
    *) convert "$work/$1" -colorspace Gray -resize '66x25!' "$work/peer.pgm" ;;
  esac
}

declare -A ours peers ratios memory
for picture in "${pictures[@]}"; do
  ours[$picture]="" peers[$picture]="" ratios[$picture]="" memory[$picture]=""
done
echo "bench: $map, $runs rounds after a warm-up" >&2
for round in $(seq 0 "$runs"); do
  for picture in "${pictures[@]}"; do
    measure /dev/null "$work/out" "$map" "$work/$picture" -o "$work/map.raw"; z=$WALL
    peak_memory /dev/null "$work/out" "$map" "$work/$picture" -o "$work/map.raw"; z_rss=$RSS
    measure /dev/null "$work/out" peer "$picture"; p=$WALL
    # The first round warms up and is not counted.
    [ "$round" -eq 0 ] && continue
    ours[$picture]+=" $z" peers[$picture]+=" $p" ratios[$picture]+=" $(ratio "$z" "$p")"
    memory[$picture]+=" $z_rss"
  done
done

status() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t ? "met" : "MISSED") }'; }
printf '\nzemta-map: %s rounds, medians\n' "$runs"
printf '%-30s %12s %12s %10s %10s  %s\n' measure zemta-map convert ratio target status
for picture in "${pictures[@]}"; do
  case $picture in
    depth.png) name="8000x6000 PNG (16-bit grey)" ;;
    photo.jpg) name="4000x3000 JPEG (colour)" ;;
    anim.gif) name="100-frame 640x480 GIF" ;;
  esac
  # shellcheck disable=SC2086
  z=$(median ${ours[$picture]}); p=$(median ${peers[$picture]}); r=$(median ${ratios[$picture]})
  # shellcheck disable=SC2086
  m=$(median ${memory[$picture]})
  mib=$(awk -v k="$m" 'BEGIN { printf "%.1f", k / 1024 }')
  printf '%-30s %11.3fs %11.3fs %10.3f %10s  %s\n' "$name time" "$z" "$p" "$r" "<= 0.5" "$(status "$r" 0.5)"
  printf '%-30s %12s %12s %10s %10s  %s\n' "$name peak RSS" "$mib MiB" "" "" "< 64 MiB" \
    "$(awk -v m="$mib" 'BEGIN { print (m < 64 ? "met" : "MISSED") }')"
done
