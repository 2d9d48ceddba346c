// Code page 437 glyph table and its reverse look-up.
#include "support/cp437.h"

#include <cstring>

#include "support/utf8.h"

namespace {

constexpr char32_t kCodePoints[256] = {
#include "support/cp437_table.inc"
};

// The UTF-8 texts of all 256 glyphs, made once.
struct GlyphTable {
  Cp437GlyphText text[256];
  GlyphTable() {
    for (int code = 0; code < 256; ++code) {
      const std::string utf8 = EncodeUtf8(kCodePoints[code]);
      Cp437GlyphText& glyph = text[code];
      std::memset(glyph.bytes, 0, sizeof glyph.bytes);
      std::memcpy(glyph.bytes, utf8.data(), utf8.size());
      glyph.length = static_cast<uint8_t>(utf8.size());
    }
  }
};

const GlyphTable& Glyphs() {
  static const GlyphTable table;
  return table;
}

}  // namespace

const char* Cp437Glyph(uint8_t code) { return Glyphs().text[code].bytes; }

const Cp437GlyphText* Cp437GlyphTable() { return Glyphs().text; }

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
