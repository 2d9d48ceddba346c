// The body shared by the picture fuzz targets: the bytes as a file of one
// format, read by that format's decoder into a small map.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "depthmap/depth_grid.h"
#include "depthmap/image_readers.h"
#include "support/byte_source.h"

using ImageReader = bool (*)(ByteSource&, const MapSizing&, CellAccumulator&, std::string&);

inline void FuzzImageReader(ImageReader read, const uint8_t* data, size_t size) {
  if (size == 0) return;
  ByteSource source;
  if (ByteSourceUseText(source, std::string(reinterpret_cast<const char*>(data), size)) != 0) return;
  ByteSourcePeek(source);
  MapSizing sizing;
  sizing.columns = 24;
  sizing.invert = (size & 1) != 0;
  CellAccumulator acc;
  std::string error;
  if (read(source, sizing, acc, error)) {
    std::vector<double> coverage, luminance;
    AccumulatorResult(acc, coverage, luminance);
    DepthGrid grid = LevelsFromPicture(acc.columns, acc.rows, coverage, luminance, MapLevels(sizing), sizing.invert);
    std::string text = DigitMapText(grid);
    if (text.size() != static_cast<size_t>(grid.rows) * (grid.columns + 2)) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();  // every refusal gives its reason
  }
  ByteSourceClose(source);
}
