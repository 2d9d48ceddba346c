#!/usr/bin/env bash
# Moving words from the map to the screen, through the three programs:
# zemta-map --text HELLO --scroll makes a frame map, zemta an ANSImation of
# it, and zemta-view reads each frame's depth back (the word where the map
# has it, a little further left every frame), plays it in a terminal (frame
# after frame, the terminal given back on a key; its reveal too) and makes a GIF that a
# browser decodes into as many frames, each shown a tenth of a second, for
# ever.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/frame_maps.sh"
map=${ZEMTA_MAP:?path of the built zemta-map}
view=${ZEMTA_VIEW:?path of the built zemta-view}
work=$e2e_work
cd "$work" || exit 1

frames_of() { frame_rows "$1" | wc -l; }

# Checks the reveal of the ANSImation PICTURE against its frame MAP: the
# frames in step, the cells away from depth edges at the map's depth, the
# raised ones too, and far fewer of them at the depth of the map SHIFT
# frames on, where the shape has moved. The options read the picture.
check_reveal() {  # map picture shift what [zemta-view option...]
  local frames share compared own own_cells later later_cells
  frames=$(frames_of "$1")
  "$view" --reveal=map "${@:5}" "$2" >"$2.raw" 2>err || fail "$4: zemta-view --reveal=map failed: $(cat err)"
  [ "$(frames_of "$2.raw")" = "$frames" ] || fail "$4: the reveal has $(frames_of "$2.raw") frames, the map $frames"
  read -r share compared < <(frame_agreement "$1" "$2.raw")
  [ "$compared" -gt 1000 ] || fail "$4: only $compared cells were compared"
  awk -v s="$share" 'BEGIN { exit !(s >= 0.95) }' || fail "$4: the reveal agrees with the map on $share of $compared cells"
  read -r own own_cells < <(frame_agreement "$1" "$2.raw" 0 raised)
  read -r later later_cells < <(frame_agreement "$1" "$2.raw" "$3" raised)
  [ "$own_cells" -gt 100 ] && [ "$later_cells" -gt 100 ] || fail "$4: raised cells compared: $own_cells, $later_cells"
  awk -v a="$own" -v b="$later" 'BEGIN { exit !(a >= 0.9 && b < a - 0.3) }' ||
    fail "$4: the raised cells revealed at the map's depth: $own of their own frame's, $later of $3 frames on"
}

# --- the frame map, the ANSImation, the depth read back frame by frame
"$map" --text HELLO --scroll -o h.raw 2>err || fail "zemta-map --scroll failed: $(cat err)"
frames=$(frames_of h.raw)
[ "$frames" -ge 10 ] || fail "the scrolling words made $frames frames"
"$zemta" h.raw h.3d </dev/null >out 2>err || fail "zemta failed on the frame map: $(cat err)"
check_reveal h.raw h.3d 10 "scrolling words"

# --- frames from pictures and from an animated GIF, both made by
# zemta-view of four screens with a bright block further right on each
for k in 0 1 2 3; do
  for ((r = 1; r <= 20; r++)); do
    if ((r >= 6 && r <= 18)); then
      printf '%*s\033[1;37m%s\033[0m\r\n' $((6 + 12 * k)) "" "$(printf '\xdb%.0s' {1..16})"
    else
      printf '\r\n'
    fi
  done >"block$k.ans"
  "$view" "block$k.ans" --png "block$k.png" --full 2>err || fail "zemta-view --png failed: $(cat err)"
  printf '\033[H' >>blocks.ans
  cat "block$k.ans" >>blocks.ans
done
"$view" blocks.ans --gif blocks.gif --full 2>err || fail "zemta-view --gif failed: $(cat err)"
"$map" block0.png block1.png block2.png block3.png -o pictures.raw 2>err || fail "zemta-map of four pictures failed: $(cat err)"
"$map" blocks.gif -o gif.raw 2>err || fail "zemta-map of the GIF failed: $(cat err)"
[ "$(frames_of pictures.raw)" = 4 ] || fail "four pictures made $(frames_of pictures.raw) frames"
cmp -s pictures.raw gif.raw || fail "the GIF's frame map is not that of its frames as pictures"
"$zemta" pictures.raw blocks.3d </dev/null >out 2>err || fail "zemta failed on the blocks: $(cat err)"
check_reveal pictures.raw blocks.3d 1 "blocks"
"$zemta" pictures.raw crossed.3d --cross-eyed </dev/null >out 2>err || fail "zemta --cross-eyed failed: $(cat err)"
check_reveal pictures.raw crossed.3d 1 "blocks for crossed eyes" --cross-eyed
"$zemta" pictures.raw steady.3d --steady -t5 </dev/null >out 2>err || fail "zemta --steady -t5 failed: $(cat err)"
check_reveal pictures.raw steady.3d 1 "steady blocks of set 5"

# --- played in a terminal: frame after frame, until a key
e2e_start play "$view" --play h.3d --fps 10
alternate() { [ "$(e2e_tmux display-message -p -t "$e2e_session" '#{alternate_on}')" = 1 ]; }
e2e_poll 10 alternate || fail "the play did not take the alternate screen"
declare -A screens=()
for ((i = 0; i < 100 && ${#screens[@]} < 4; i++)); do
  screens[$(e2e_screen | md5sum | cut -c1-32)]=1
  sleep 0.05
done
[ "${#screens[@]}" -ge 3 ] || fail "the terminal showed ${#screens[@]} different screens while playing"
e2e_keys q
e2e_check_restored 0

# --- the reveal played: shaded blocks alone, the word's shade moving
e2e_start play-reveal "$view" --play --reveal h.3d --fps 10
e2e_poll 10 alternate || fail "the reveal's play did not take the alternate screen"
screens=()
for ((i = 0; i < 100 && ${#screens[@]} < 4; i++)); do
  screens[$(e2e_screen_sgr | md5sum | cut -c1-32)]=1
  sleep 0.05
done
[ "${#screens[@]}" -ge 3 ] || fail "the reveal's play showed ${#screens[@]} different screens"
others=$(e2e_screen | tr -d '\n █')
[ -z "$others" ] || fail "the reveal's play shows more than shaded blocks: '$others'"
e2e_keys q
e2e_check_restored 0

# --- the GIF, as a browser decodes it
"$view" h.3d --gif h.gif 2>err || fail "zemta-view --gif failed: $(cat err)"
chromium=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$chromium" ]; then
  bash "$(dirname "$0")/../../scripts/setup.sh" chromium >/dev/null 2>&1
  chromium=$(command -v chromium || true)
fi
if [ -z "$chromium" ]; then
  echo "SKIP: Chromium is not installed and cannot be; the GIF is not decoded by a browser"
else
  # The GIF goes into the page itself: a page from a file may not fetch
  # another file in every Chromium, whatever its flags.
  {
    printf '<!doctype html><script>\nconst gif = "'
    base64 -w0 h.gif
    printf '";\n'
    cat <<'EOF'
(async () => {
  let result;
  try {
    if (typeof ImageDecoder === "undefined") throw "unsupported";
    const bytes = Uint8Array.from(atob(gif), c => c.charCodeAt(0));
    const decoder = new ImageDecoder({data: bytes, type: "image/gif"});
    await decoder.tracks.ready;
    await decoder.completed;
    const track = decoder.tracks.selectedTrack;
    const looks = new Set(), delays = new Set();
    for (let i = 0; i < track.frameCount; i++) {
      const frame = (await decoder.decode({frameIndex: i})).image;
      const canvas = new OffscreenCanvas(frame.displayWidth, frame.displayHeight);
      const context = canvas.getContext("2d");
      context.drawImage(frame, 0, 0);
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let hash = 0;
      for (let k = 0; k < pixels.length; k += 61) hash = (hash * 31 + pixels[k]) >>> 0;
      looks.add(hash);
      delays.add(frame.duration / 1000);
    }
    result = "frames " + track.frameCount + " looks " + looks.size + " delays " + [...delays].join(",") +
             " repeat " + track.repetitionCount;
  } catch (error) {
    result = "error " + error;
  }
  console.log("GIF " + result);
})();
</script>
EOF
  } >gif.html
  sandbox=()
  [ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)
  # The page logs what it found on the console, which the browser's log
  # shows; the browser runs until then.
  timeout 120 "$chromium" --headless "${sandbox[@]}" --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/profile" --allow-file-access-from-files \
    --enable-logging=stderr --v=0 "file://$work/gif.html" 2>browser.log &
  browser=$!
  logged() { grep -q '"GIF ' browser.log; }
  e2e_poll 100 logged || fail "the page logged nothing in 100 s"
  kill "$browser" 2>/dev/null
  wait "$browser" 2>/dev/null
  result=$(grep -o '"GIF [^"]*' browser.log | head -n 1 | cut -c6-)
  if [ "$result" = "error unsupported" ]; then
    echo "SKIP: this Chromium cannot decode images frame by frame (no ImageDecoder); the GIF is not checked by a browser"
    e2e_finish
  fi
  read -r _ decoded _ looks _ delays _ repeat <<<"$result"
  [ "${decoded:-}" = "$frames" ] || fail "the browser decoded: '$result' ($frames frames made)"
  [[ "${looks:-}" =~ ^[0-9]+$ ]] && [ "$looks" -ge $((frames / 2)) ] || fail "the browser's frames look alike: '$result'"
  [ "${delays:-}" = 100 ] || fail "the browser's frame delays: '$result'"
  [ "${repeat:-}" = Infinity ] || fail "the GIF does not loop: '$result'"
fi

e2e_finish
