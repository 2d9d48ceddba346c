// GIF through giflib, one record at a time: the canvas is the only picture
// held, and every size is checked before memory is set aside for it.
#include "depthmap/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "depthmap/cell_accumulator.h"
#include "depthmap/image_readers.h"
#include "support/frame_map.h"

namespace {

struct GifJob {
  ByteSource* source = nullptr;
  size_t last_asked = 0;  // what the last read asked for, and got
  size_t last_got = 0;
};

int OnRead(GifFileType* gif, GifByteType* data, int length) {
  auto* job = static_cast<GifJob*>(gif->UserData);
  job->last_asked = length > 0 ? static_cast<size_t>(length) : 0;
  job->last_got = ByteSourceRead(*job->source, data, job->last_asked);
  return static_cast<int>(job->last_got);
}

// The reason for a giflib error code.
std::string GifReason(int code, const ByteSource& source) {
  switch (code) {
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_EOF_TOO_SOON:
      if (source.read_error != 0) return std::string("read error: ") + std::strerror(source.read_error);
      return "truncated: the file ends before the picture does";
    case D_GIF_ERR_NOT_ENOUGH_MEM: return "out of memory";
    default: {
      const char* text = GifErrorString(code);
      return std::string("corrupt GIF (giflib: ") + (text != nullptr ? text : "failed") + ")";
    }
  }
}

// What the graphic control extension before an image says of it.
struct FrameControl {
  int disposal = DISPOSAL_UNSPECIFIED;
  int transparent = NO_TRANSPARENT_COLOR;
};

// The part of the canvas a frame covers, clipped to it.
struct Rectangle {
  uint32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Canvas {
  uint32_t width = 0, height = 0;
  std::vector<uint16_t> luminance;  // 16-bit, as every reader gives it
  std::vector<uint8_t> opaque;      // 1 where a frame has drawn, 0 where it is transparent
  // The composed frame waiting to become a map, and how it goes once it has.
  bool waiting = false;
  int disposal = DISPOSAL_UNSPECIFIED;
  Rectangle drawn;
  std::vector<uint16_t> saved_luminance;  // the rectangle before the frame, for disposal 3
  std::vector<uint8_t> saved_opaque;
};

struct GifRead {
  GifFileType* gif = nullptr;
  GifJob job;
  const MapSizing* sizing = nullptr;
  bool several = false;
  std::vector<DepthGrid>* frames = nullptr;
  std::string error;
  bool rows_refused = false;
  uint64_t work = 0;
  uint64_t work_limit = kMaxGifWork;
  Canvas canvas;
  FrameControl control;  // for the next image
  std::vector<GifPixelType> line;
  std::vector<uint16_t> row_luminance, row_alpha;
};

bool Fail(GifRead& read, const std::string& reason) {
  read.error = reason;
  return false;
}

bool GifFailed(GifRead& read) { return Fail(read, GifReason(read.gif->Error, *read.job.source)); }

// The waiting canvas as a map, sized for a map of one frame or of several.
bool MapTheCanvas(GifRead& read, bool several) {
  Canvas& canvas = read.canvas;
  MapSizing sizing = *read.sizing;
  if (several) {
    if (sizing.rows > kMaxFrameRows) {
      read.rows_refused = true;
      return Fail(read, FrameRowsRefusal(sizing.rows));
    }
    sizing.most_rows = kMaxFrameRows;
  }
  int columns = 0, rows = 0;
  GridForImage(sizing, canvas.width, canvas.height, columns, rows);
  // A canvas with no transparent pixel reads as an opaque picture does.
  const bool has_alpha = std::find(canvas.opaque.begin(), canvas.opaque.end(), 0) != canvas.opaque.end();
  CellAccumulator acc;
  AccumulatorStart(acc, canvas.width, canvas.height, columns, rows, has_alpha);
  read.row_alpha.resize(canvas.width);
  for (uint32_t y = 0; y < canvas.height; ++y) {
    const size_t at = size_t{y} * canvas.width;
    const uint16_t* alpha = nullptr;
    if (has_alpha) {
      for (uint32_t x = 0; x < canvas.width; ++x) read.row_alpha[x] = canvas.opaque[at + x] != 0 ? 65535 : 0;
      alpha = read.row_alpha.data();
    }
    AccumulatorAddRow(acc, y, canvas.luminance.data() + at, alpha);
  }
  read.frames->push_back(MapFromCells(acc, sizing));
  return true;
}

// The waiting frame's disposal, once its map is made.
void Dispose(Canvas& canvas) {
  const Rectangle& r = canvas.drawn;
  const uint32_t width = r.right - r.left;
  size_t saved = 0;
  for (uint32_t y = r.top; y < r.bottom; ++y) {
    const size_t at = size_t{y} * canvas.width + r.left;
    if (canvas.disposal == DISPOSE_BACKGROUND) {
      std::fill_n(canvas.luminance.begin() + static_cast<ptrdiff_t>(at), width, 0);
      std::fill_n(canvas.opaque.begin() + static_cast<ptrdiff_t>(at), width, 0);
    } else if (canvas.disposal == DISPOSE_PREVIOUS) {
      std::copy_n(canvas.saved_luminance.begin() + static_cast<ptrdiff_t>(saved), width,
                  canvas.luminance.begin() + static_cast<ptrdiff_t>(at));
      std::copy_n(canvas.saved_opaque.begin() + static_cast<ptrdiff_t>(saved), width,
                  canvas.opaque.begin() + static_cast<ptrdiff_t>(at));
      saved += width;
    }
  }
  canvas.waiting = false;
}

// The frame before this one made into its map and disposed of.
bool FinishWaitingFrame(GifRead& read, bool several) {
  if (!read.canvas.waiting) return true;
  if (!MapTheCanvas(read, several)) return false;
  Dispose(read.canvas);
  return true;
}

// The rows of an interlaced image in the order they are stored: every 8th
// from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
std::vector<uint32_t> StoredRowOrder(uint32_t height, bool interlaced) {
  std::vector<uint32_t> order;
  order.reserve(height);
  if (!interlaced) {
    for (uint32_t y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  static const uint32_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (uint32_t y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  }
  return order;
}

// Skips the image data of a frame with no pixels.
bool SkipImageData(GifRead& read) {
  int code_size = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(read.gif, &code_size, &block) == GIF_ERROR) return GifFailed(read);
  while (block != nullptr) {
    if (DGifGetCodeNext(read.gif, &block) == GIF_ERROR) return GifFailed(read);
  }
  return true;
}

bool ReadImage(GifRead& read) {
  if (read.frames->size() >= kMaxFrames) {
    return Fail(read, "too much work: more than " + std::to_string(kMaxFrames) + " frames");
  }
  if (DGifGetImageDesc(read.gif) == GIF_ERROR) return GifFailed(read);
  const GifImageDesc& desc = read.gif->Image;
  const ColorMapObject* colours = desc.ColorMap != nullptr ? desc.ColorMap : read.gif->SColorMap;
  Canvas& canvas = read.canvas;
  const uint32_t frame_width = static_cast<uint32_t>(std::max(desc.Width, 0));
  const uint32_t frame_height = static_cast<uint32_t>(std::max(desc.Height, 0));
  read.work += uint64_t{frame_width} * frame_height + uint64_t{canvas.width} * canvas.height;
  if (read.work > read.work_limit) {
    return Fail(read, "too much work: the frames decode and compose more than " + std::to_string(read.work_limit) +
                          " pixels in all");
  }
  if (colours == nullptr) return Fail(read, "corrupt GIF: a frame without a colour map");
  if (canvas.luminance.empty()) {
    const size_t pixels = size_t{canvas.width} * canvas.height;
    canvas.luminance.assign(pixels, 0);
    canvas.opaque.assign(pixels, 0);
  }
  // The brightness of each colour; an index past the map is black.
  uint16_t luma[256] = {0};
  for (int i = 0; i < std::min(colours->ColorCount, 256); ++i) {
    const GifColorType& c = colours->Colors[i];
    luma[i] = Luma16(c.Red * 257u, c.Green * 257u, c.Blue * 257u);
  }
  Rectangle& r = canvas.drawn;
  const int64_t left = desc.Left, top = desc.Top;
  r.left = static_cast<uint32_t>(std::min<int64_t>(left, canvas.width));
  r.top = static_cast<uint32_t>(std::min<int64_t>(top, canvas.height));
  r.right = static_cast<uint32_t>(std::min<int64_t>(left + frame_width, canvas.width));
  r.bottom = static_cast<uint32_t>(std::min<int64_t>(top + frame_height, canvas.height));
  canvas.disposal = read.control.disposal;
  if (canvas.disposal == DISPOSE_PREVIOUS) {
    canvas.saved_luminance.clear();
    canvas.saved_opaque.clear();
    for (uint32_t y = r.top; y < r.bottom; ++y) {
      const size_t at = size_t{y} * canvas.width;
      canvas.saved_luminance.insert(canvas.saved_luminance.end(), canvas.luminance.begin() + at + r.left,
                                    canvas.luminance.begin() + at + r.right);
      canvas.saved_opaque.insert(canvas.saved_opaque.end(), canvas.opaque.begin() + at + r.left,
                                 canvas.opaque.begin() + at + r.right);
    }
  }
  const int transparent = read.control.transparent;
  read.control = FrameControl{};
  canvas.waiting = true;
  if (frame_width == 0 || frame_height == 0) return SkipImageData(read);
  read.line.resize(frame_width);
  for (uint32_t y : StoredRowOrder(frame_height, desc.Interlace)) {
    if (DGifGetLine(read.gif, read.line.data(), static_cast<int>(frame_width)) == GIF_ERROR) return GifFailed(read);
    const uint64_t canvas_y = top + y;
    if (canvas_y >= canvas.height) continue;
    const size_t row = static_cast<size_t>(canvas_y) * canvas.width;
    for (uint32_t x = r.left; x < r.right; ++x) {
      const GifPixelType index = read.line[x - static_cast<uint32_t>(left)];
      if (index == transparent) continue;
      canvas.luminance[row + x] = luma[index];
      canvas.opaque[row + x] = 1;
    }
  }
  return true;
}

bool ReadExtension(GifRead& read) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(read.gif, &code, &block) == GIF_ERROR) return GifFailed(read);
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
    GraphicsControlBlock control;
    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
      read.control.disposal = control.DisposalMode;
      read.control.transparent = control.TransparentColor;
    }
  }
  while (block != nullptr) {
    if (DGifGetExtensionNext(read.gif, &block) == GIF_ERROR) return GifFailed(read);
  }
  return true;
}

bool ReadRecords(GifRead& read) {
  const size_t first = read.frames->size();
  Canvas& canvas = read.canvas;
  canvas.width = static_cast<uint32_t>(std::max(read.gif->SWidth, 0));
  canvas.height = static_cast<uint32_t>(std::max(read.gif->SHeight, 0));
  if (std::string too_big = CheckImageSize(canvas.width, canvas.height); !too_big.empty()) return Fail(read, too_big);
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(read.gif, &type) == GIF_ERROR) {
      // A file that ends where its trailer would be, after a frame, is
      // whole: many writers leave the trailer out.
      const bool at_end = read.job.last_got == 0 && read.job.source->read_error == 0;
      if (!(at_end && (canvas.waiting || read.frames->size() > first))) return GifFailed(read);
      type = TERMINATE_RECORD_TYPE;
    }
    switch (type) {
      case IMAGE_DESC_RECORD_TYPE:
        if (!FinishWaitingFrame(read, true) || !ReadImage(read)) return false;
        break;
      case EXTENSION_RECORD_TYPE:
        if (!ReadExtension(read)) return false;
        break;
      case TERMINATE_RECORD_TYPE:
        if (!FinishWaitingFrame(read, read.several || read.frames->size() > first)) return false;
        if (read.frames->size() == first) return Fail(read, "corrupt GIF: it holds no picture");
        return true;
      default: return Fail(read, "corrupt GIF: a record of no known kind");
    }
  }
}

}  // namespace

bool ReadGif(ByteSource& source, const MapSizing& sizing, bool several, std::vector<DepthGrid>& frames,
             std::string& error, bool& rows_refused, uint64_t work_limit) {
  GifRead read;
  read.work_limit = work_limit;
  read.job.source = &source;
  read.sizing = &sizing;
  read.several = several;
  read.frames = &frames;
  int code = 0;
  read.gif = DGifOpen(&read.job, OnRead, &code);
  if (read.gif == nullptr) {
    error = GifReason(code, source);
    return false;
  }
  bool ok = false;
  try {
    ok = ReadRecords(read);
  } catch (const std::bad_alloc&) {
    read.error = "out of memory";
  }
  DGifCloseFile(read.gif, &code);
  if (!ok) {
    error = read.error.empty() ? "corrupt GIF" : read.error;
    rows_refused = read.rows_refused;
  }
  return ok;
}
