// Text helpers: upper-casing, number entry and text made safe to print.
#include "support/text.h"

#include <cstdint>

#include "support/utf8.h"

std::string UpperCase(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int16_t ReadInteger(const std::string& text) {
  int16_t value = 0;
  ReadsAsInteger(text, value);
  return value;
}

bool ReadsAsInteger(const std::string& text, int16_t& result) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  }
  if (i == text.size()) return false;
  // Accumulated as an unsigned magnitude; a signed 32-bit result must hold it.
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return false;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    if (magnitude > (hex ? 0xFFFFFFFFull : 0x80000000ull)) return false;
  }
  int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  if (!hex && value > INT32_MAX) return false;
  // Hex digits give the 32-bit pattern itself, so $FFFFFFFF reads as -1.
  uint32_t bits = static_cast<uint32_t>(value);
  result = static_cast<int16_t>(static_cast<uint16_t>(bits & 0xFFFF));
  return true;
}

std::string EscapeControls(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // A well-formed character passes unless it is one of the C1 controls
    // (U+0080..U+009F); every other byte, a control or one that is no
    // UTF-8 (cut short, over-long, a surrogate ...), is escaped on its own.
    if (c >= 0x80) {
      const Utf8Char u = DecodeUtf8(text, i);
      if (u.kind == Utf8Kind::kCharacter && u.code > 0x9F) {
        out.append(text, i, u.length);
        i += u.length;
        continue;
      }
    }
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
    ++i;
  }
  return out;
}
