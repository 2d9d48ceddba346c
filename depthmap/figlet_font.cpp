// FIGlet font parsing and full-width rendering.
#include "depthmap/figlet_font.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

// The characters every font has, in file order after 32..126.
constexpr char32_t kGermanLetters[7] = {196, 214, 220, 228, 246, 252, 223};
// More rows than any real font has; a bigger number is a damaged header.
constexpr int kMaxFigletHeight = 256;

// A line of the file without its line end.
bool NextLine(std::istringstream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// A character row as figlet keeps it: trailing blanks dropped, then every
// copy of the end mark (the last character) at the end.
std::string StripEndMarks(std::string row) {
  while (!row.empty() && (row.back() == ' ' || row.back() == '\t')) row.pop_back();
  if (!row.empty()) {
    char mark = row.back();
    while (!row.empty() && row.back() == mark) row.pop_back();
  }
  return row;
}

bool ReadGlyph(std::istringstream& in, int height, std::vector<std::string>& rows) {
  rows.clear();
  std::string line;
  for (int r = 0; r < height; ++r) {
    if (!NextLine(in, line)) return false;
    rows.push_back(StripEndMarks(line));
  }
  return true;
}

}  // namespace

bool ParseFigletFont(const std::string& text, FigletFont& font, std::string& error) {
  std::istringstream in(text);
  std::string header;
  if (!NextLine(in, header) || header.compare(0, 5, "flf2a") != 0 || header.size() < 6) {
    error = "is not a FIGlet font (no flf2a header)";
    return false;
  }
  font = FigletFont{};
  font.hardblank = header[5];
  std::istringstream fields(header.substr(6));
  int baseline = 0, max_length = 0, old_layout = 0, comment_lines = 0;
  if (!(fields >> font.height >> baseline >> max_length >> old_layout >> comment_lines) || font.height < 1 ||
      font.height > kMaxFigletHeight || comment_lines < 0) {
    error = "is a damaged FIGlet font (its header)";
    return false;
  }
  std::string line;
  for (int i = 0; i < comment_lines; ++i) {
    if (!NextLine(in, line)) {
      error = "is a damaged FIGlet font (it ends in its comments)";
      return false;
    }
  }
  std::vector<std::string> rows;
  for (char32_t c = 32; c <= 126; ++c) {
    if (!ReadGlyph(in, font.height, rows)) break;
    font.glyphs[c] = rows;
  }
  if (font.glyphs.size() == 95) {
    for (char32_t c : kGermanLetters) {
      if (!ReadGlyph(in, font.height, rows)) break;
      font.glyphs[c] = rows;
    }
  }
  // Tagged characters: a line with the code (decimal, 0x hex or 0 octal)
  // and an optional name, then the rows. Negative codes are no Unicode.
  while (NextLine(in, line)) {
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    errno = 0;
    char* end = nullptr;
    long code = std::strtol(line.c_str(), &end, 0);
    if (end == line.c_str() || errno != 0) break;
    if (!ReadGlyph(in, font.height, rows)) break;
    if (code >= 0 && code <= 0x10FFFF) font.glyphs[static_cast<char32_t>(code)] = rows;
  }
  if (font.glyphs.empty()) {
    error = "is a damaged FIGlet font (no characters)";
    return false;
  }
  return true;
}

Coverage RenderFigletText(const FigletFont& font, const std::vector<std::u32string>& lines) {
  std::vector<std::vector<std::string>> drawn;
  int width = 0;
  for (const auto& line : lines) {
    std::vector<std::string> rows(static_cast<size_t>(font.height));
    for (char32_t c : line) {
      auto it = font.glyphs.find(c);
      if (it == font.glyphs.end()) continue;
      size_t glyph_width = 0;
      for (const auto& row : it->second) glyph_width = std::max(glyph_width, row.size());
      for (int r = 0; r < font.height; ++r) {
        std::string part = it->second[static_cast<size_t>(r)];
        part.resize(glyph_width, ' ');
        rows[static_cast<size_t>(r)] += part;
      }
    }
    for (const auto& row : rows) width = std::max(width, static_cast<int>(row.size()));
    drawn.push_back(std::move(rows));
  }
  Coverage out;
  out.width = width;
  out.height = font.height * static_cast<int>(lines.size());
  out.value.assign(static_cast<size_t>(out.width) * out.height, 0.0f);
  for (size_t l = 0; l < drawn.size(); ++l) {
    for (int r = 0; r < font.height; ++r) {
      const std::string& row = drawn[l][static_cast<size_t>(r)];
      int x0 = (width - static_cast<int>(row.size())) / 2;
      for (size_t x = 0; x < row.size(); ++x) {
        if (row[x] != ' ' && row[x] != font.hardblank) {
          out.value[(l * font.height + r) * static_cast<size_t>(width) + x0 + x] = 1.0f;
        }
      }
    }
  }
  return out;
}
