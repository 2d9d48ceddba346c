// The UTF-8 decoder and encoder.
#include "support/utf8.h"

Utf8Char DecodeUtf8(std::string_view text, size_t at) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {Utf8Kind::kCharacter, lead, 1};
  size_t length;
  char32_t code;
  // The bytes that may follow the lead; every later byte is 80..BF.
  unsigned char low = 0x80, high = 0xBF;
  // C0 and C1 could carry only values below 0x80, which one byte holds, so two-byte leads begin at
  // C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // below: over-long
    if (lead == 0xED) high = 0x9F;  // above: surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // below: over-long
    if (lead == 0xF4) high = 0x8F;  // above: past U+10FFFF
  } else {
    return {Utf8Kind::kMalformed, 0, 1};
  }
  for (size_t k = 1; k < length; ++k) {
    // Tested before the read, so nothing past the end is touched; E2 82 at the end gives k = 2.
    if (at + k == text.size()) return {Utf8Kind::kCutShort, 0, k};
    const unsigned char next = byte(at + k);
    // Length 1 even after good bytes: in E2 82 41 a caller stepping by it still meets the 41.
    if (next < low || next > high) return {Utf8Kind::kMalformed, 0, 1};
    // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code = (code << 6) | (next & 0x3F);
    // Only the second byte can have a narrowed range.
    low = 0x80;
    high = 0xBF;
  }
  return {Utf8Kind::kCharacter, code, length};
}

std::string EncodeUtf8(char32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    // Up to 0x10FFFF the shift leaves at most 4, so the lead stays within F0..F4, as the decoder
    // requires.
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}
