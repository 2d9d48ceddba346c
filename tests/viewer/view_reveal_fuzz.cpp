// Fuzz target: any bytes revealed as the viewer reveals a file: their line
// ends read as text, replayed in two pieces split where the second byte
// says, held, and read for depth, wall-eyed or cross-eyed as the first byte
// says. A reveal either gives a reason or a map of its rows and columns,
// digits and CR LF only, with its shaded rows as many and as wide; the
// same bytes in one piece reveal the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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

std::string Reveal(const uint8_t* data, size_t size, size_t split, int width, bool cross_eyed) {
  Replay replay;
  ReplayStart(replay, width);
  RevealCells cells;
  RowSink sink{RevealTakeRow, &cells};
  LineEnds ends;
  std::vector<uint8_t> text;
  LineEndsConvert(ends, data, split, text);
  ReplayFeed(replay, text.data(), text.size(), sink);
  LineEndsConvert(ends, data + split, size - split, text);
  ReplayFeed(replay, text.data(), text.size(), sink);
  ReplayFinish(replay, sink);
  RevealedDepth depth;
  std::string error;
  if (!RevealDepth(cells, replay.widest, cross_eyed, &depth, &error)) {
    if (error.empty()) std::abort();
    return "no: " + error;
  }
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
  return map;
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
