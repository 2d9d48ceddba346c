// Code page 437 glyph table and its reverse look-up.
#include "support/cp437.h"

#include <array>

namespace {

constexpr char32_t kCodePoints[256] = {
#include "support/cp437_table.inc"
};

// UTF-8 encodings of all 256 glyphs, built once.
struct GlyphTable {
  std::array<std::array<char, 4>, 256> text{};
  GlyphTable() {
    for (int code = 0; code < 256; ++code) {
      char32_t cp = kCodePoints[code];
      auto& out = text[code];
      if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
      } else if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
  }
};

const GlyphTable& Glyphs() {
  static const GlyphTable table;
  return table;
}

}  // namespace

const char* Cp437Glyph(uint8_t code) { return Glyphs().text[code].data(); }

char32_t Cp437CodePoint(uint8_t code) { return kCodePoints[code]; }

int Cp437FromCodePoint(char32_t code_point) {
  if (code_point >= 32 && code_point < 127) return static_cast<int>(code_point);
  for (int code = 1; code < 255; ++code) {
    if (code >= 32 && code < 127) continue;
    if (kCodePoints[code] == code_point) return code;
  }
  return -1;
}

std::string Cp437ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char c : text) out += Cp437Glyph(c);
  return out;
}
