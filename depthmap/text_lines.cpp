// Line splitting, the letters of the words, and coverage helpers.
#include "depthmap/text_lines.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "support/text.h"
#include "support/utf8.h"

// Turns typed words into lines of code points, answers questions about those code points, and
// trims a drawn picture to its covered cells. The lines from SplitTextLines are what
// HasVisibleText and DistinctLetters walk, and both rest on the same code-point tests. Nothing is
// kept between calls, so results depend on the arguments alone.
std::vector<std::u32string> SplitTextLines(const std::string& utf8) {
  // Starting with one line means empty input gives one empty line, and a break at the end leaves
  // an empty last line.
  std::vector<std::u32string> lines(1);
  size_t i = 0;
  while (i < utf8.size()) {
    // Bytes of a multi-byte character are all 0x80 or above, so this cannot match inside one. A
    // backslash before anything but n, or at the very end, stays as a letter.
    if (utf8[i] == '\\' && i + 1 < utf8.size() && utf8[i + 1] == 'n') {
      lines.emplace_back();
      i += 2;
      continue;
    }
    // Each byte that is no UTF-8 (one that starts no character, or the
    // start of one that breaks off or is cut short) is one U+FFFD.
    const Utf8Char c = DecodeUtf8(utf8, i);
    const char32_t cp = c.kind == Utf8Kind::kCharacter ? c.code : 0xFFFD;
    // Stepping a single byte after a failed decode keeps the loop moving and lets a valid
    // character right behind the bad byte still be read.
    i += c.kind == Utf8Kind::kCharacter ? c.length : 1;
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
      if (!IsBlankLetter(c) && !IsDefaultIgnorable(c)) return true;
    }
  }
  return false;
}

bool IsBlankLetter(char32_t c) {
  return c == U' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool IsDefaultIgnorable(char32_t c) {
  return c == 0xAD || c == 0x34F || c == 0x61C || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
         (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
         (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
         (c >= 0xE0000 && c <= 0xE0FFF);
}

std::vector<char32_t> DistinctLetters(const std::vector<std::u32string>& lines) {
  std::vector<char32_t> letters;
  std::unordered_set<char32_t> seen;
  for (const auto& line : lines) {
    for (char32_t c : line) {
      // Blanks pass this test, so they are listed once like other letters.
      if (!IsDefaultIgnorable(c) && seen.insert(c).second) letters.push_back(c);
    }
  }
  return letters;
}

std::string NameLetters(const std::vector<char32_t>& letters, size_t most) {
  std::string out;
  for (size_t i = 0; i < letters.size() && i < most; ++i) {
    char code[16];
    std::snprintf(code, sizeof(code), "U+%04X", static_cast<unsigned>(letters[i]));
    if (!out.empty()) out += ", ";
    out += std::string(code) + " (" + EscapeControls(EncodeUtf8(letters[i])) + ")";
  }
  // With 10 letters and `most` 8, the message ends in "and 2 more".
  if (letters.size() > most) out += " and " + std::to_string(letters.size() - most) + " more";
  return out;
}

Coverage CropToInk(const Coverage& c) {
  // The bounds start inside out, so the first covered cell sets all four; `right` stays -1 if
  // there is none.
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
  // The empty result has width 0, which DrawWords checks to report that the letters leave no mark.
  if (right < 0) return out;
  out.width = right - left + 1;
  out.height = bottom - top + 1;
  out.value.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) out.value[static_cast<size_t>(y) * out.width + x] = c.at(left + x, top + y);
  }
  return out;
}
