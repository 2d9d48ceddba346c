// Fuzz target: a FIGlet font drawing fixed words, with the font's and the
// drawing's limits. The first two bytes set the room; the rest is the font.
#include <cstdint>
#include <string>

#include "depthmap/figlet_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const int max_width = 1 + data[0] % 253, max_height = 1 + data[1] % 40;
  const std::vector<std::u32string> lines = SplitTextLines("Hi\\nAB \xC3\x9C!");
  const std::vector<char32_t> wanted = DistinctLetters(lines);
  FigletFont font;
  std::string error;
  if (!ParseFigletFont(text, font, error, &wanted)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (font.height < 1 || font.height > kMaxFigletHeight) __builtin_trap();
  for (const auto& [letter, rows] : font.glyphs) {
    if (rows.size() != static_cast<size_t>(font.height)) __builtin_trap();
    for (const auto& row : rows) {
      if (row.size() > kMaxFigletWidth) __builtin_trap();
    }
  }
  Coverage c;
  if (DrawFigletText(font, lines, max_width, max_height, c, error)) {
    if (c.width > max_width || c.height > max_height) __builtin_trap();
    if (c.value.size() != static_cast<size_t>(c.width) * c.height) __builtin_trap();
    for (float v : c.value) {
      if (!(v >= 0.0f && v <= 1.0f)) __builtin_trap();
    }
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
