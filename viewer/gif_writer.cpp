// GIF pictures through giflib, in the font of libansilove's PNGs.
#include "viewer/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "support/pc_colours.h"
#include "viewer/vga_palette.h"

// libansilove's code page 437 font for the 80x25 console, the one its PNGs
// are drawn in: 256 glyphs of 16 lines, the leftmost pixel in the highest
// bit. The library exports it without declaring it; the build checks that
// it links.
extern "C" const unsigned char font_pc_80x25[];

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

int WriteToStream(GifFileType* gif, const GifByteType* data, int size) {
  auto& out = *static_cast<BufferedWriter*>(gif->UserData);
  BufferedWrite(out, reinterpret_cast<const char*>(data), static_cast<size_t>(size));
  return size;
}

std::string GifReason(int code) {
  const char* reason = GifErrorString(code);
  return std::string("giflib: ") + (reason ? reason : "failed");
}

struct GifCloser {
  void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};

// Draws `rows` rows of `columns` cells (character and attribute pairs from
// `cells`, `stride` pairs a row) as one image of the file.
bool PutImage(GifFileType* gif, const uint8_t* chars, const uint8_t* attrs, size_t stride, int columns, int rows,
              std::vector<GifPixelType>& line, std::string* error) {
  const int width = columns * kCellWidth;
  if (EGifPutImageDesc(gif, 0, 0, width, rows * kCellHeight, false, nullptr) == GIF_ERROR) {
    *error = GifReason(gif->Error);
    return false;
  }
  for (int row = 0; row < rows; ++row) {
    const uint8_t* row_chars = chars + row * stride;
    const uint8_t* row_attrs = attrs + row * stride;
    for (int y = 0; y < kCellHeight; ++y) {
      GifPixelType* p = line.data();
      for (int x = 0; x < columns; ++x) {
        // The background takes bits 4-6; blink (bit 7) is not drawn.
        const GifPixelType fore = static_cast<GifPixelType>(AttributeForeground(row_attrs[x]));
        const GifPixelType back = static_cast<GifPixelType>(AttributeBackground(row_attrs[x]));
        const uint8_t bits = font_pc_80x25[row_chars[x] * kCellHeight + y];
        for (int i = 0; i < kCellWidth; ++i) *p++ = (bits & (0x80 >> i)) ? fore : back;
      }
      if (EGifPutLine(gif, line.data(), width) == GIF_ERROR) {
        *error = GifReason(gif->Error);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int GifFrameDelay(uint64_t index, int fps) {
  // Hundredths from the start to the frame's end, less those to its start.
  auto at = [fps](uint64_t frame) { return (frame * 100 + static_cast<uint64_t>(fps) / 2) / fps; };
  int delay = static_cast<int>(at(index + 1) - at(index));
  return delay < 2 ? 2 : delay;
}

namespace {

// A GIF file of `columns` by `rows` cells in the VGA colours, ready for its
// images; closed when it goes.
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

GifFile OpenGif(BufferedWriter& out, int columns, int rows, std::string* error) {
  int code = 0;
  GifFile gif(EGifOpen(&out, WriteToStream, &code));
  if (!gif) {
    *error = GifReason(code);
    return nullptr;
  }
  GifColorType colours[16];
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = kVgaPalette[i];
    colours[i] = {static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                  static_cast<GifByteType>(rgb)};
  }
  std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(16, colours), GifFreeMapObject);
  if (!map) {
    *error = "out of memory for the colour table";
    return nullptr;
  }
  EGifSetGifVersion(gif.get(), true);
  if (EGifPutScreenDesc(gif.get(), columns * kCellWidth, rows * kCellHeight, 8, 0, map.get()) == GIF_ERROR) {
    *error = GifReason(gif->Error);
    return nullptr;
  }
  return gif;
}

bool CloseGif(GifFile gif, std::string* error) {
  int code = 0;
  if (EGifCloseFile(gif.release(), &code) == GIF_ERROR) {
    *error = GifReason(code);
    return false;
  }
  return true;
}

}  // namespace

bool GifEncodeStill(const PngCells& cells, BufferedWriter& out, std::string* error) {
  if (cells.rows > kGifMaxRows) {
    *error = "the picture has " + std::to_string(cells.rows) + " rows, a GIF at most " + std::to_string(kGifMaxRows);
    return false;
  }
  if (cells.rows == 0) {
    *error = "the picture has no rows";
    return false;
  }
  const int columns = cells.columns, rows = static_cast<int>(cells.rows);
  GifFile gif = OpenGif(out, columns, rows, error);
  if (!gif) return false;
  // The cells are kept as character and attribute pairs.
  std::vector<uint8_t> chars, attrs;
  chars.reserve(cells.pairs.size() / 2);
  attrs.reserve(cells.pairs.size() / 2);
  for (size_t i = 0; i + 1 < cells.pairs.size(); i += 2) {
    chars.push_back(cells.pairs[i]);
    attrs.push_back(cells.pairs[i + 1]);
  }
  std::vector<GifPixelType> line(static_cast<size_t>(columns) * kCellWidth);
  if (!PutImage(gif.get(), chars.data(), attrs.data(), static_cast<size_t>(columns), columns, rows, line, error))
    return false;
  return CloseGif(std::move(gif), error);
}

bool GifEncodeFrames(const FrameStore& frames, int width, int fps, BufferedWriter& out, std::string* error) {
  if (frames.count > kMaxFrames) {
    *error = FramesTooMany(frames, "a GIF");
    return false;
  }
  const int columns = std::clamp(width, 1, kScreenColumns);
  const int rows = std::max(frames.rows, 1);
  GifFile gif = OpenGif(out, columns, rows, error);
  if (!gif) return false;
  // Loop for ever: the application extension NETSCAPE2.0, a loop count of 0.
  static const GifByteType kNetscape[] = "NETSCAPE2.0";
  static const GifByteType kLoop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif.get(), 11, kNetscape) == GIF_ERROR ||
      EGifPutExtensionBlock(gif.get(), 3, kLoop) == GIF_ERROR || EGifPutExtensionTrailer(gif.get()) == GIF_ERROR) {
    *error = GifReason(gif->Error);
    return false;
  }
  std::vector<GifPixelType> line(static_cast<size_t>(columns) * kCellWidth);
  for (size_t index = 0; index < frames.kept.size(); ++index) {
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, GifFrameDelay(index, fps), NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR) {
      *error = GifReason(gif->Error);
      return false;
    }
    const Frame& f = frames.kept[index];
    if (!PutImage(gif.get(), &f.chars[0][0], &f.attrs[0][0], kScreenColumns, columns, rows, line, error)) return false;
  }
  return CloseGif(std::move(gif), error);
}
