// PNG pictures through libansilove's binary loader.
#include "viewer/png_writer.h"

#include <ansilove.h>
#include <sys/mman.h>

#include <cstring>

#include "support/pc_colours.h"

void PngAddRow(PngCells& cells, const uint8_t* chars, const uint8_t* attrs, int width) {
  if (++cells.rows > kPngMaxRows) return;
  if (cells.rows == 1) cells.columns = width;
  for (int x = 0; x < cells.columns; ++x) {
    cells.pairs.push_back(x < width ? chars[x] : ' ');
    cells.pairs.push_back(x < width ? attrs[x] : kDefaultAttribute);
  }
}

bool PngEncode(const PngCells& cells, std::string* png, std::string* error) {
  if (cells.rows > kPngMaxRows) {
    *error = "the picture has " + std::to_string(cells.rows) + " rows, a PNG at most " + std::to_string(kPngMaxRows);
    return false;
  }
  if (cells.rows == 0) {
    *error = "the picture has no rows";
    return false;
  }
  ansilove_ctx ctx;
  ansilove_options options;
  if (ansilove_init(&ctx, &options) != 0) {
    *error = "libansilove cannot start";
    return false;
  }
  // The library unmaps its buffer when done, so the cells go into a mapping.
  size_t size = cells.pairs.size();
  void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) {
    *error = "out of memory for the picture's cells";
    return false;
  }
  std::memcpy(map, cells.pairs.data(), size);
  // A still picture does not blink: each cell is drawn on its background.
  // (The library, told of no iCE colours, takes a blinking cell's attribute
  // 8 for a background of dark grey, not black.)
  uint8_t* pairs = static_cast<uint8_t*>(map);
  for (size_t i = 1; i < size; i += 2) pairs[i] &= static_cast<uint8_t>(~kBlinkBit);
  ctx.buffer = static_cast<uint8_t*>(map);
  ctx.maplen = size;
  ctx.length = size;
  options.columns = static_cast<int16_t>(cells.columns);
  options.bits = 8;
  options.font = ANSILOVE_FONT_CP437;
  options.icecolors = false;
  bool ok = ansilove_binary(&ctx, &options) == 0 && ctx.png.buffer != nullptr;
  if (ok) {
    png->assign(reinterpret_cast<const char*>(ctx.png.buffer), static_cast<size_t>(ctx.png.length));
  } else {
    const char* reason = ansilove_error(&ctx);
    *error = std::string("libansilove: ") + (reason ? reason : "failed");
  }
  ansilove_clean(&ctx);
  return ok;
}
