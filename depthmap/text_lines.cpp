// UTF-8 decoding, line splitting, and coverage helpers.
#include "depthmap/text_lines.h"

#include <algorithm>

namespace {

// One code point from s at i; i moves past it.
char32_t NextCodePoint(const std::string& s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  if (extra < 0) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
  if (i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    unsigned char c = byte(i + static_cast<size_t>(k));
    if ((c & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  static const char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
  i += static_cast<size_t>(extra) + 1;
  // Overlong forms, surrogates and values past Unicode are no characters.
  if (cp < kLeast[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0xFFFD;
  return cp;
}

}  // namespace

std::vector<std::u32string> SplitTextLines(const std::string& utf8) {
  std::vector<std::u32string> lines(1);
  size_t i = 0;
  while (i < utf8.size()) {
    if (utf8[i] == '\\' && i + 1 < utf8.size() && utf8[i + 1] == 'n') {
      lines.emplace_back();
      i += 2;
      continue;
    }
    char32_t cp = NextCodePoint(utf8, i);
    if (cp == '\n') {
      lines.emplace_back();
    } else if (cp == '\t') {
      lines.back() += U' ';
    } else if (cp >= 0x20 && cp != 0x7F) {
      lines.back() += cp;
    }
  }
  return lines;
}

bool HasVisibleText(const std::vector<std::u32string>& lines) {
  for (const auto& line : lines) {
    for (char32_t c : line) {
      if (c != U' ' && c != 0xA0 && c != 0x3000) return true;
    }
  }
  return false;
}

Coverage CropToInk(const Coverage& c) {
  int left = c.width, right = -1, top = c.height, bottom = -1;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if (c.at(x, y) <= 0.0f) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  Coverage out;
  if (right < 0) return out;
  out.width = right - left + 1;
  out.height = bottom - top + 1;
  out.value.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) out.value[static_cast<size_t>(y) * out.width + x] = c.at(left + x, top + y);
  }
  return out;
}
