// Fuzz target: words to a map, in a fixed font, through the whole path
// with its limits. The first byte chooses the font (even: the default
// outline font, odd: a small FIGlet font) and the levels, the next two the
// columns and rows; the rest is the words, as UTF-8.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

std::string g_figlet_path;

void RemoveFigletFont() { std::remove(g_figlet_path.c_str()); }

// A FIGlet font of two-row letters, each a different little drawing, with
// the German letters and one tagged character; written to a file once.
const std::string& FigletFontFile() {
  if (g_figlet_path.empty()) {
    std::string font = "flf2a$ 2 2 8 0 1\nfuzz font\n";
    auto glyph = [&](int c) {
      const char a = static_cast<char>('!' + c % 90), b = static_cast<char>('!' + c * 7 % 90);
      font += std::string(1, a) + std::string(static_cast<size_t>(c % 4), '$') + b + "@\n" +
              std::string(static_cast<size_t>(c % 3), ' ') + b + a + "@@\n";
    };
    for (int c = 32; c <= 126 + 7; ++c) glyph(c);
    font += "0x263A smiling face\n:)@\n()@@\n";
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zemta-fuzz-font-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0 || write(fd, font.data(), font.size()) != static_cast<ssize_t>(font.size())) std::abort();
    close(fd);
    g_figlet_path = name.data();
    std::atexit(RemoveFigletFont);
  }
  return g_figlet_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::string words(reinterpret_cast<const char*>(data) + 3, size - 3);
  const bool figlet = (data[0] & 1) != 0;
  MapSizing sizing;
  sizing.columns = 3 + data[1] % 253;
  sizing.rows = data[2] < 128 ? data[2] % 30 : std::min(kMaxMapRows, (data[2] - 127) * 79);  // up to 10000
  sizing.levels = 2 + data[0] / 2 % 9;
  DepthGrid grid;
  std::string error;
  bool font_failed = false;
  if (TextToMap(words, figlet ? FigletFontFile() : DefaultFontFile(), sizing, grid, error, font_failed)) {
    if (grid.columns != sizing.columns || grid.depth.size() != static_cast<size_t>(grid.columns) * grid.rows) {
      __builtin_trap();
    }
    if (sizing.rows > 0 && grid.rows != sizing.rows) __builtin_trap();
    for (int r = 0; r < grid.rows; ++r) {
      if (grid.at(0, r) != 0 || grid.at(grid.columns - 1, r) != 0) __builtin_trap();
    }
    for (uint8_t d : grid.depth) {
      if (d >= sizing.levels) __builtin_trap();
    }
  } else if (error.empty() || font_failed) {
    __builtin_trap();  // a fixed, good font never fails; every refusal says why
  }
  return 0;
}
