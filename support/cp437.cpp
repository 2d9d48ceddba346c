// Code page 437 glyph table, its reverse look-up, and outside text turned
// into code page 437 letters.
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

// Decodes the UTF-8 character at text[i]; returns its length, 0 when the
// bytes there are no well-formed UTF-8 (a bad lead or continuation byte, a
// sequence cut short, an over-long form, a surrogate, a code point past
// U+10FFFF).
size_t DecodeUtf8(const std::string& text, size_t i, char32_t* code_point) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(i);
  size_t length;
  char32_t value;
  if (first < 0x80) {
    *code_point = first;
    return 1;
  } else if (first >= 0xC2 && first <= 0xDF) {
    length = 2, value = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3, value = first & 0x0F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4, value = first & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  if (length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) return 0;
  if (length == 4 && (value < 0x10000 || value > 0x10FFFF)) return 0;
  *code_point = value;
  return length;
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

std::string Cp437FromUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t code_point;
    const size_t length = DecodeUtf8(text, i, &code_point);
    if (length == 0) return text;  // not UTF-8: taken as code page 437 already
    if (code_point < 128) {
      out += static_cast<char>(code_point);
    } else {
      const int code = Cp437FromCodePoint(code_point);
      out += code >= 128 ? static_cast<char>(code) : '?';
    }
    i += length;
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
