// Picture to map: format by content, decoding into the cell averages, and
// the levels.
#include "depthmap/image_map.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "depthmap/cell_accumulator.h"
#include "depthmap/image_readers.h"

std::string CheckImageSize(uint64_t width, uint64_t height) {
  if (width == 0 || height == 0)
    return "the picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")";
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
    return "too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels is past the limit (" +
           std::to_string(kMaxImageSide) + " pixels a side, " + std::to_string(kMaxImagePixels) + " pixels in all)";
  }
  return {};
}

void GridForImage(const MapSizing& sizing, uint32_t width, uint32_t height, int& columns, int& rows) {
  columns = MapColumns(sizing);
  rows = sizing.rows > 0 ? sizing.rows : RowsForAspect(columns, width, height);
}

namespace {

bool DecodeToMap(ByteSource& source, const MapSizing& sizing, DepthGrid& grid, std::string& error) {
  size_t peeked = ByteSourcePeek(source);
  if (source.read_error != 0) {
    error = std::strerror(source.read_error);
    return false;
  }
  ImageFormat format = DetectImageFormat(ByteSourcePeeked(source), peeked);
  CellAccumulator acc;
  bool ok = false;
  switch (format) {
    case ImageFormat::kPng: ok = ReadPng(source, sizing, acc, error); break;
    case ImageFormat::kJpeg: ok = ReadJpeg(source, sizing, acc, error); break;
    case ImageFormat::kNetpbm: ok = ReadNetpbm(source, sizing, acc, error); break;
    case ImageFormat::kNone:
      error = peeked == 0 ? "not an image: the file is empty" : "not an image (PNG, JPEG or Netpbm)";
      return false;
  }
  if (!ok) return false;
  std::vector<double> coverage, luminance;
  AccumulatorResult(acc, coverage, luminance);
  grid = LevelsFromPicture(acc.columns, acc.rows, coverage, luminance, MapLevels(sizing), sizing.invert);
  return true;
}

}  // namespace

bool ImageToMap(ByteSource& source, const MapSizing& sizing, DepthGrid& grid, std::string& error) {
  try {
    return DecodeToMap(source, sizing, grid, error);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
}

bool ImageFileToMap(const std::string& path, const MapSizing& sizing, DepthGrid& grid, std::string& error) {
  ByteSource source;
  int status = ByteSourceOpen(source, path);
  if (status != 0) {
    error = status == EISDIR ? "is a directory" : std::strerror(status);
    return false;
  }
  bool ok = ImageToMap(source, sizing, grid, error);
  ByteSourceClose(source);
  return ok;
}

namespace {

MapSizing PictureSizing(int view_width, int separation) {
  MapSizing sizing;
  sizing.view_width = view_width;
  sizing.separation = separation;
  return sizing;
}

bool DigitText(const DepthGrid& grid, std::string& text, std::string& error) {
  try {
    text = DigitMapText(grid);
    return true;
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
}

}  // namespace

bool ImageSourceToDigitMap(ByteSource& source, int view_width, int separation, std::string& text, std::string& error) {
  DepthGrid grid;
  if (!ImageToMap(source, PictureSizing(view_width, separation), grid, error)) return false;
  return DigitText(grid, text, error);
}
