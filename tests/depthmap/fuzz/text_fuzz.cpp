// Fuzz target: words to a map. The first byte chooses the path: even, the
// rest is UTF-8 words in the default font with the sizes from the next two
// bytes; odd, the rest is a FIGlet font that draws a fixed text.
#include <cstdint>
#include <string>

#include "depthmap/figlet_font.h"
#include "depthmap/font_lookup.h"
#include "depthmap/text_map.h"

namespace {

// The default font's file, looked up once: the words, not fontconfig, are
// what is fuzzed.
const std::string& DefaultFontFile() {
  static const std::string path = [] {
    FontChoice choice;
    std::string error;
    return FindFont("", choice, error) ? choice.path : std::string();
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  if ((data[0] & 1) == 0) {
    if (rest.size() > 64) return 0;  // long words only take longer
    MapSizing sizing;
    sizing.columns = 3 + data[1] % 80;
    sizing.rows = data[2] % 30;
    sizing.levels = 2 + data[0] / 2 % 9;
    DepthGrid grid;
    std::string error;
    bool font_failed = false;
    if (TextToMap(rest, DefaultFontFile(), sizing, grid, error, font_failed)) {
      if (grid.depth.size() != static_cast<size_t>(grid.columns) * grid.rows) __builtin_trap();
      for (int r = 0; r < grid.rows; ++r) {
        if (grid.at(0, r) != 0) __builtin_trap();
      }
    } else if (error.empty() || font_failed) {
      __builtin_trap();
    }
  } else {
    FigletFont font;
    std::string error;
    if (ParseFigletFont(rest, font, error)) {
      Coverage c = RenderFigletText(font, SplitTextLines("Hi\\nAB \xC3\x9C!"));
      if (c.value.size() != static_cast<size_t>(c.width) * c.height) __builtin_trap();
    }
  }
  return 0;
}
