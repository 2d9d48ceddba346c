// Fuzz target: any bytes revealed as the viewer reveals a file: their line
// ends read as text, replayed in two pieces split where the second byte
// says, read frame by frame for depth, wall-eyed or cross-eyed as the first
// byte says. A reveal either gives a reason or, for each frame the replay
// ends (one for a still picture), a map of its rows and columns, digits and
// CR LF only, with its shaded rows as many and as wide; a still picture's
// reveal is that of all its rows held; frames after the first are no
// taller than the screen; the same bytes in one piece reveal the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/frame_map.h"
#include "viewer/line_ends.h"
#include "viewer/replay.h"
#include "viewer/reveal.h"

namespace {

struct Shaded {
  int rows = 0;
  int width = -1;
};

void TakeShaded(void* context, const uint8_t*, const uint8_t*, int width) {
  Shaded& s = *static_cast<Shaded*>(context);
  if (s.width >= 0 && s.width != width) std::abort();
  s.width = width;
  ++s.rows;
}

// One frame's depth checked, its map returned.
std::string CheckedMap(const RevealedDepth& depth) {
  if (depth.separation < 1 || depth.separation > kRevealMaxSeparation) std::abort();
  if (depth.columns < 1 || depth.columns + depth.separation > kScreenColumns) std::abort();
  if (depth.depth.size() != static_cast<size_t>(depth.rows) * depth.columns) std::abort();
  for (int8_t d : depth.depth)
    if (d < -1 || d > depth.deepest) std::abort();
  if (depth.brightest < 0 || depth.brightest > depth.deepest) std::abort();
  const std::string map = RevealMapText(depth);
  if (map.size() != static_cast<size_t>(depth.rows) * (depth.columns + 2)) std::abort();
  for (size_t i = 0; i < map.size(); ++i) {
    const size_t at = i % (depth.columns + 2);
    const char c = map[i];
    if (at < static_cast<size_t>(depth.columns) ? c < '0' || c > '9'
                                                : c != (at == static_cast<size_t>(depth.columns) ? '\r' : '\n'))
      std::abort();
  }
  Shaded shaded;
  RevealShadeRows(depth, depth.columns, RowSink{TakeShaded, &shaded});
  if (shaded.rows != depth.rows || (depth.rows > 0 && shaded.width != depth.columns)) std::abort();
  Frame frame;
  RevealShadeFrame(depth, frame);
  if (frame.rows != std::min(depth.rows, kScreenRows)) std::abort();
  return map;
}

// The frames' maps, as zemta-view writes them.
struct Maps {
  std::string text;
  uint64_t frames = 0;
};

void TakeFrame(void* context, const RevealedDepth& depth, uint64_t index) {
  Maps& maps = *static_cast<Maps*>(context);
  if (index != maps.frames++) std::abort();
  if (index > 0 && depth.rows > kScreenRows) std::abort();
  if (index > 0) maps.text += std::string{kFrameBreak} + "\r\n";
  maps.text += CheckedMap(depth);
}

// The bytes replayed in two pieces into `sink`.
void Replayed(Replay& replay, const uint8_t* data, size_t size, size_t split, int width, const RowSink& sink) {
  ReplayStart(replay, width);
  LineEnds ends;
  std::vector<uint8_t> text;
  LineEndsConvert(ends, data, split, text);
  ReplayFeed(replay, text.data(), text.size(), sink);
  LineEndsConvert(ends, data + split, size - split, text);
  ReplayFeed(replay, text.data(), text.size(), sink);
  ReplayFinish(replay, sink);
}

std::string Reveal(const uint8_t* data, size_t size, size_t split, int width, bool cross_eyed) {
  Replay replay;
  Maps maps;
  RevealFrames frames;
  frames.replay = &replay;
  frames.cross_eyed = cross_eyed;
  frames.take = TakeFrame;
  frames.context = &maps;
  Replayed(replay, data, size, split, width, RevealFramesSink(frames));
  std::string error;
  const bool read = RevealFramesFinish(frames, &error);
  std::string still;
  if (replay.frames < 2) {
    // A still picture: all its rows held, read at once.
    Replay again;
    RevealCells cells;
    Replayed(again, data, size, split, width, RowSink{RevealTakeRow, &cells});
    RevealedDepth depth;
    std::string reason;
    still = RevealDepth(cells, again.widest, cross_eyed, &depth, &reason) ? CheckedMap(depth) : "no: " + reason;
  }
  if (!read) {
    if (error.empty() || (replay.frames < 2 && "no: " + error != still)) std::abort();
    return "no: " + error;
  }
  if (maps.frames != std::max<uint64_t>(replay.frames, 1) || (replay.frames < 2 && maps.text != still)) std::abort();
  return maps.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int width = data[0] & 1 ? 80 : 1 + (data[0] >> 1) % 80;
  const bool cross_eyed = data[0] & 0x80;
  size_t split = size > 2 ? data[1] % (size - 1) : 0;
  data += 2;
  size -= 2;
  if (split > size) split = size;
  if (Reveal(data, size, split, width, cross_eyed) != Reveal(data, size, size, width, cross_eyed)) std::abort();
  return 0;
}
