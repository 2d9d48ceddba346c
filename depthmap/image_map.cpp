// Picture to map: format by content, decoding into the cell averages, and
// the levels.
#include "depthmap/image_map.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "depthmap/cell_accumulator.h"
#include "depthmap/gif_reader.h"
#include "depthmap/image_readers.h"
#include "support/frame_map.h"

// Turns a picture into depth maps. ImageToFrames peeks at the first bytes and picks a reader: the
// GIF reader appends a map per frame itself, while the others fill a CellAccumulator that
// MapFromCells makes into one map. The remaining entry points wrap it to open files, insist on a
// single picture or produce text. The size check and the grid calculation are shared with the GIF
// reader, so both paths keep the same limits.
std::string CheckImageSize(uint64_t width, uint64_t height) {
  if (width == 0 || height == 0)
    return "the picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")";
  // The sides are tested before the product, so huge values never reach the multiplication, which
  // could wrap around.
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
    return "too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels is past the limit (" +
           std::to_string(kMaxImageSide) + " pixels a side, " + std::to_string(kMaxImagePixels) + " pixels in all)";
  }
  // An empty string means the size is accepted.
  return {};
}

void GridForImage(const MapSizing& sizing, uint32_t width, uint32_t height, int& columns, int& rows) {
  columns = MapColumns(sizing);
  // `most_rows` caps only rows worked out from the aspect; rows set by the user pass uncapped, so
  // callers must check those themselves.
  rows = sizing.rows > 0 ? sizing.rows : std::min(RowsForAspect(columns, width, height), sizing.most_rows);
}

// The grid's size comes from the accumulator; `sizing` supplies only the levels and the inversion.
DepthGrid MapFromCells(const CellAccumulator& acc, const MapSizing& sizing) {
  std::vector<double> coverage, luminance;
  AccumulatorResult(acc, coverage, luminance);
  return LevelsFromPicture(acc.columns, acc.rows, coverage, luminance, MapLevels(sizing), sizing.invert);
}

namespace {

bool DecodeToFrames(ByteSource& source, const MapSizing& sizing, bool several, std::vector<DepthGrid>& frames,
                    std::string& error, bool& rows_refused) {
  size_t peeked = ByteSourcePeek(source);
  // Tested before the format, or a failed read would be reported as a file that is not an image.
  if (source.read_error != 0) {
    error = std::strerror(source.read_error);
    return false;
  }
  ImageFormat format = DetectImageFormat(ByteSourcePeeked(source), peeked);
  // GIF leaves early because its reader applies the frame and row limits itself and may append
  // many maps.
  if (format == ImageFormat::kGif) return ReadGif(source, sizing, several, frames, error, rows_refused);
  if (format == ImageFormat::kNone) {
    error = peeked == 0 ? "not an image: the file is empty" : "not an image (PNG, JPEG, GIF or Netpbm)";
    return false;
  }
  if (frames.size() >= kMaxFrames) {
    error = "too much work: more than " + std::to_string(kMaxFrames) + " frames";
    return false;
  }
  MapSizing sized = sizing;
  if (several) {
    // Refused here because GridForImage would ignore the cap for rows that were set.
    if (sizing.rows > kMaxFrameRows) {
      error = FrameRowsRefusal(sizing.rows);
      rows_refused = true;
      return false;
    }
    sized.most_rows = kMaxFrameRows;
  }
  CellAccumulator acc;
  bool ok = false;
  switch (format) {
    case ImageFormat::kPng: ok = ReadPng(source, sized, acc, error); break;
    case ImageFormat::kJpeg: ok = ReadJpeg(source, sized, acc, error); break;
    case ImageFormat::kNetpbm: ok = ReadNetpbm(source, sized, acc, error); break;
    // Both have returned above; they are listed to complete the enum.
    case ImageFormat::kGif:
    case ImageFormat::kNone: break;
  }
  if (!ok) return false;
  frames.push_back(MapFromCells(acc, sized));
  return true;
}

// Returns 0 or an errno value; `error` is written only on failure.
int OpenPicture(ByteSource& source, const std::string& path, std::string& error) {
  int status = ByteSourceOpen(source, path);
  if (status != 0) error = status == EISDIR ? "is a directory" : std::strerror(status);
  return status;
}

}  // namespace

// On failure `frames` may have grown already: a GIF damaged in its third image has by then
// appended the maps of the first two.
bool ImageToFrames(ByteSource& source, const MapSizing& sizing, bool several, std::vector<DepthGrid>& frames,
                   std::string& error, bool* rows_refused) {
  bool refused = false;
  bool ok = false;
  try {
    ok = DecodeToFrames(source, sizing, several, frames, error, refused);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  if (rows_refused != nullptr) *rows_refused = refused;
  return ok;
}

bool ImageFileToFrames(const std::string& path, const MapSizing& sizing, bool several, std::vector<DepthGrid>& frames,
                       std::string& error, bool* rows_refused) {
  // Cleared first, since a failed open returns before ImageToFrames would set it.
  if (rows_refused != nullptr) *rows_refused = false;
  ByteSource source;
  if (OpenPicture(source, path, error) != 0) return false;
  bool ok = ImageToFrames(source, sizing, several, frames, error, rows_refused);
  ByteSourceClose(source);
  return ok;
}

bool ImageToMap(ByteSource& source, const MapSizing& sizing, DepthGrid& grid, std::string& error) {
  std::vector<DepthGrid> frames;
  if (!ImageToFrames(source, sizing, false, frames, error)) return false;
  // Every frame has been decoded by now; `grid` is left untouched unless there is exactly one.
  if (frames.size() != 1) {
    error = "an animated GIF of " + std::to_string(frames.size()) + " frames, not one picture";
    return false;
  }
  grid = std::move(frames[0]);
  return true;
}

bool ImageFileToMap(const std::string& path, const MapSizing& sizing, DepthGrid& grid, std::string& error) {
  ByteSource source;
  if (OpenPicture(source, path, error) != 0) return false;
  bool ok = ImageToMap(source, sizing, grid, error);
  ByteSourceClose(source);
  return ok;
}

// Breaks go between frames only, so three frames get two breaks and a single one reads as a plain
// map.
std::string FrameMapText(const std::vector<DepthGrid>& frames) {
  std::string text;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (i > 0) {
      text += kFrameBreak;
      text += "\r\n";
    }
    text += DigitMapText(frames[i]);
  }
  return text;
}

namespace {

MapSizing PictureSizing(int view_width, int separation) {
  MapSizing sizing;
  sizing.view_width = view_width;
  sizing.separation = separation;
  return sizing;
}

}  // namespace

// Unlike ImageToMap this accepts an animated GIF, whose frames all go into the text. ImageToFrames
// handles its own memory failures, so the try is for building the text, which is a further large
// allocation.
bool ImageSourceToDigitMap(ByteSource& source, int view_width, int separation, std::string& text, std::string& error) {
  std::vector<DepthGrid> frames;
  if (!ImageToFrames(source, PictureSizing(view_width, separation), false, frames, error)) return false;
  try {
    text = FrameMapText(frames);
    return true;
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
}
