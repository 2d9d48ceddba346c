// Code page 437 glyph table, its reverse look-up, and outside text turned
// into code page 437 letters.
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

// Small letters of code page 437 and their capitals there.
constexpr uint8_t kCapitals[][2] = {
    {135, 128},  // ç Ç
    {129, 154},  // ü Ü
    {130, 144},  // é É
    {132, 142},  // ä Ä
    {134, 143},  // å Å
    {145, 146},  // æ Æ
    {148, 153},  // ö Ö
    {164, 165},  // ñ Ñ
    {229, 228},  // σ Σ
    {237, 232},  // φ Φ
};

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

std::string Cp437FromUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = DecodeUtf8(text, i);
    if (c.kind != Utf8Kind::kCharacter) return text;  // not UTF-8: taken as code page 437 already
    if (c.code < 128) {
      out += static_cast<char>(c.code);
    } else {
      const int code = Cp437FromCodePoint(c.code);
      out += code >= 128 ? static_cast<char>(code) : '?';
    }
    i += c.length;
  }
  return out;
}

std::string Cp437UpperCase(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto code = static_cast<uint8_t>(c);
    if (code >= 'a' && code <= 'z') {
      c = static_cast<char>(code - 'a' + 'A');
      continue;
    }
    for (const auto& pair : kCapitals) {
      if (code == pair[0]) c = static_cast<char>(pair[1]);
    }
  }
  return out;
}

std::string CommandLineMessage(const std::string& value) {
  return Cp437UpperCase(Cp437FromUtf8(value)).substr(0, kCommandLineMessageLength);
}

long FindControl(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (Cp437IsControl(static_cast<uint8_t>(text[i]))) return static_cast<long>(i);
  }
  return -1;
}
