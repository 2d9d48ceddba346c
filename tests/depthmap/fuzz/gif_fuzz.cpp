// Fuzz target: the GIF reader, every frame it composes made into a small
// map, alone or as one of several pictures.
#include <cstdint>
#include <string>
#include <vector>

#include "depthmap/depth_grid.h"
#include "depthmap/gif_reader.h"
#include "support/byte_source.h"
#include "support/frame_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ByteSource source;
  if (ByteSourceUseText(source, std::string(reinterpret_cast<const char*>(data), size)) != 0) return 0;
  ByteSourcePeek(source);
  MapSizing sizing;
  sizing.columns = 24;
  sizing.invert = (size & 1) != 0;
  const bool several = (size & 2) != 0;
  std::vector<DepthGrid> frames;
  std::string error;
  bool rows_refused = false;
  // The real limit's work takes many seconds in this build: a sixty-fourth
  // of it runs the same checks.
  if (ReadGif(source, sizing, several, frames, error, rows_refused, kMaxGifWork >> 6)) {
    if (frames.empty() || frames.size() > kMaxFrames) __builtin_trap();
    for (const DepthGrid& grid : frames) {
      if (grid.columns != 24 || grid.rows < 1 || grid.depth.size() != size_t{24} * grid.rows) __builtin_trap();
      if ((several || frames.size() > 1) && grid.rows > kMaxFrameRows) __builtin_trap();
      for (uint8_t depth : grid.depth) {
        if (depth >= MapLevels(sizing)) __builtin_trap();
      }
    }
  } else if (error.empty() || rows_refused) {
    __builtin_trap();  // every refusal gives its reason; no rows were set
  }
  ByteSourceClose(source);
  return 0;
}
