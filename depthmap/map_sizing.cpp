// Map sizing rules.
#include "depthmap/map_sizing.h"

#include <algorithm>

#include "support/frame_map.h"

// Derives a map's columns, levels and rows by clamped integer arithmetic; a columns or levels
// setting above 0 is returned unclamped, so its range must be checked beforehand.
int MapColumns(const MapSizing& s) {
  if (s.columns > 0) return s.columns;
  return std::clamp(s.view_width - s.separation - 1, kMinMapColumns, kMaxMapColumns);
}

int MapLevels(const MapSizing& s) {
  if (s.levels > 0) return s.levels;
  // Separation 12 gives 9, cut to 5: six levels. Separation 3 gives 0, raised to 1, so two levels
  // remain.
  int nearest = std::clamp(s.separation - 3, 1, kDefaultNearestLevel);
  return nearest + 1;
}

int RowsForAspect(int columns, uint32_t width, uint32_t height) {
  if (width == 0) return kMinMapRows;
  // round(c * h / (2 w)), halves rounded up, in integers.
  uint64_t twice_width = 2ull * width;
  // Adding half the divisor rounds: 66 columns of a 200 x 100 picture give (13200 + 400) / 800 =
  // 17, from 16.5.
  uint64_t rows = (static_cast<uint64_t>(columns) * height * 2 + twice_width) / (2 * twice_width);
  return static_cast<int>(std::clamp<uint64_t>(rows, kMinMapRows, kMaxMapRows));
}

std::string FrameRowsRefusal(int rows) {
  return "--rows " + std::to_string(rows) + ": a map of several frames has at most " + std::to_string(kMaxFrameRows) +
         " rows a frame";
}
