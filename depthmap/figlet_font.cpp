// FIGlet font parsing and drawing, within the limits of figlet_font.h.
#include "depthmap/figlet_font.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "depthmap/cell_accumulator.h"

namespace {

// The characters every font has, in file order after 32..126.
constexpr char32_t kGermanLetters[7] = {196, 214, 220, 228, 246, 252, 223};

// A line of the file without its line end.
bool NextLine(std::istringstream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  // In a file with CR LF line ends, a carriage return left here would be the last character of the
  // row, and StripEndMarks would take it for the end mark.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// A character row as figlet keeps it: trailing blanks dropped, then every
// copy of the end mark (the last character) at the end.
std::string StripEndMarks(std::string row) {
  while (!row.empty() && (row.back() == ' ' || row.back() == '\t')) row.pop_back();
  if (!row.empty()) {
    // Blanks before the mark belong to the letter and are kept, since they give it its width: "| |
    // @@" becomes "| |  ". A row of nothing but blanks comes out empty.
    char mark = row.back();
    while (!row.empty() && row.back() == mark) row.pop_back();
  }
  return row;
}

// kEnd merely stops the reading and leaves the letters already stored, while kTooWide makes
// ParseFigletFont fail.
enum class Glyph { kOk, kEnd, kTooWide };

Glyph ReadGlyph(std::istringstream& in, int height, std::vector<std::string>& rows, size_t& width) {
  rows.clear();
  std::string line;
  for (int r = 0; r < height; ++r) {
    if (!NextLine(in, line)) return Glyph::kEnd;
    rows.push_back(StripEndMarks(line));
    if (rows.back().size() > kMaxFigletWidth) {
      width = rows.back().size();
      return Glyph::kTooWide;
    }
  }
  return Glyph::kOk;
}

std::string TooWide(size_t width) {
  return "a letter " + std::to_string(width) + " columns wide is too large (at most " +
         std::to_string(kMaxFigletWidth) + ")";
}

}  // namespace

// Reads strictly in file order: header, comments, required characters, tagged characters. Letters
// outside `wanted` are still read and measured, because their rows must be passed to reach the
// next letter, but they are not stored. On failure `font` may be left partly filled.
bool ParseFigletFont(const std::string& text, FigletFont& font, std::string& error,
                     const std::vector<char32_t>* wanted) {
  std::istringstream in(text);
  std::string header;
  // The sixth character has to exist because it is the hardblank, taken from header[5] below.
  if (!NextLine(in, header) || header.compare(0, 5, "flf2a") != 0 || header.size() < 6) {
    error = "is not a FIGlet font (no flf2a header)";
    return false;
  }
  font = FigletFont{};
  font.hardblank = header[5];
  std::istringstream fields(header.substr(6));
  // The wide type lets a height beyond the range of int still be read, so that it gets the message
  // about size and not the one about a damaged header.
  long long height = 0;
  int baseline = 0, max_length = 0, old_layout = 0, comment_lines = 0;
  if (!(fields >> height >> baseline >> max_length >> old_layout >> comment_lines) || height < 1 || comment_lines < 0) {
    error = "is a damaged FIGlet font (its header)";
    return false;
  }
  if (height > kMaxFigletHeight) {
    error = "letters " + std::to_string(height) + " rows tall are too large (at most " +
            std::to_string(kMaxFigletHeight) + ")";
    return false;
  }
  font.height = static_cast<int>(height);
  std::string line;
  for (int i = 0; i < comment_lines; ++i) {
    if (!NextLine(in, line)) {
      error = "is a damaged FIGlet font (it ends in its comments)";
      return false;
    }
  }
  std::vector<char32_t> keep;
  if (wanted != nullptr) {
    keep = *wanted;
    // binary_search needs sorted input; sorting a copy leaves the caller's list as it was.
    std::sort(keep.begin(), keep.end());
  }
  auto kept = [&](char32_t c) { return wanted == nullptr || std::binary_search(keep.begin(), keep.end(), c); };
  std::vector<std::string> rows;
  size_t width = 0;
  size_t read = 0;
  // The required characters, as long as the file has them.
  Glyph got = Glyph::kOk;
  for (char32_t c = 32; c <= 126 + 7 && got == Glyph::kOk; ++c) {
    got = ReadGlyph(in, font.height, rows, width);
    // A file that ends inside a letter loses that letter only; the complete ones before it stay
    // usable.
    if (got != Glyph::kOk) break;
    const char32_t code = c <= 126 ? c : kGermanLetters[c - 127];
    ++read;
    if (kept(code)) font.glyphs[code] = rows;
  }
  // Tagged characters: a line with the code (decimal, 0x hex or 0 octal)
  // and an optional name, then the rows. Negative codes are no Unicode.
  while (got == Glyph::kOk && NextLine(in, line)) {
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose the notation: "196", "0xC4" and "0304" all give 196. The name
    // after the number is ignored.
    long code = std::strtol(line.c_str(), &end, 0);
    // A line without a leading number, or with one too large for long, ends the tagged part
    // without an error.
    if (end == line.c_str() || errno != 0) break;
    // The rows are consumed before the code is judged, so that a skipped code does not leave its
    // rows to be read as the next tag.
    got = ReadGlyph(in, font.height, rows, width);
    if (got != Glyph::kOk) break;
    ++read;
    if (code >= 0 && code <= 0x10FFFF && kept(static_cast<char32_t>(code))) {
      font.glyphs[static_cast<char32_t>(code)] = rows;
    }
  }
  if (got == Glyph::kTooWide) {
    error = TooWide(width);
    return false;
  }
  // `read` counts letters whether stored or not, so a font that merely lacks the wanted ones
  // passes here, and DrawFigletText names what is missing.
  if (read == 0) {
    error = "is a damaged FIGlet font (no characters)";
    return false;
  }
  return true;
}

namespace {

// A letter placed in the drawing at full size.
struct Placed {
  // Points into the font's own glyphs, so the font must stay unchanged while the drawing is made.
  const std::vector<std::string>* rows;
  uint64_t x;  // its first column
};

// The hardblank takes up a column like any other character but leaves no mark in the drawing.
bool Ink(const FigletFont& font, char c) { return c != ' ' && c != font.hardblank; }

}  // namespace

bool DrawFigletText(const FigletFont& font, const std::vector<std::u32string>& lines, int max_width, int max_height,
                    Coverage& out, std::string& error) {
  out = Coverage{};
  std::vector<char32_t> missing;
  for (char32_t c : DistinctLetters(lines)) {
    if (font.glyphs.find(c) == font.glyphs.end()) missing.push_back(c);
  }
  if (!missing.empty()) {
    error = "the font has no " + NameLetters(missing);
    return false;
  }
  // Where each letter goes: one after the other at its widest row's width,
  // each line centred under the widest.
  std::vector<std::vector<Placed>> placed(lines.size());
  std::vector<uint64_t> line_width(lines.size(), 0);
  uint64_t width = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    for (char32_t c : lines[l]) {
      if (IsDefaultIgnorable(c)) continue;
      // The result of find is used unchecked, relying on the search for missing letters above to
      // have returned already.
      const std::vector<std::string>& rows = font.glyphs.find(c)->second;
      size_t glyph_width = 0;
      // Rows can differ in length once their end marks are gone, so the widest one sets how far
      // the next letter moves.
      for (const auto& row : rows) glyph_width = std::max(glyph_width, row.size());
      placed[l].push_back({&rows, line_width[l]});
      line_width[l] += glyph_width;
    }
    width = std::max(width, line_width[l]);
  }
  const uint64_t height = static_cast<uint64_t>(font.height) * lines.size();
  // Comparing with a quotient tests width * height against the limit without a product that could
  // overflow, and the test for width > 0 keeps the division from dividing by zero.
  if (width > kMaxFigletColumns || (width > 0 && height > kMaxFigletCharacters / width)) {
    error = "too large: in this font the words are " + std::to_string(width) + " x " + std::to_string(height) +
            " characters before they are made smaller (at most " + std::to_string(kMaxFigletColumns) + " columns and " +
            std::to_string(kMaxFigletCharacters) + " characters)";
    return false;
  }
  for (size_t l = 0; l < lines.size(); ++l) {
    // An odd remainder leaves the extra column on the right: a line of 6 under a width of 11
    // starts at column 2.
    const uint64_t x0 = (width - line_width[l]) / 2;
    for (Placed& p : placed[l]) p.x += x0;
  }
  // What is drawn, at full size: every drawn character is looked at once.
  uint64_t left = UINT64_MAX, right = 0, top = UINT64_MAX, bottom = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    for (const Placed& p : placed[l]) {
      for (int r = 0; r < font.height; ++r) {
        const std::string& row = (*p.rows)[static_cast<size_t>(r)];
        for (size_t i = 0; i < row.size(); ++i) {
          if (!Ink(font, row[i])) continue;
          const uint64_t y = l * static_cast<uint64_t>(font.height) + static_cast<uint64_t>(r);
          left = std::min(left, p.x + i);
          right = std::max(right, p.x + i);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
  }
  // Text made only of blanks is a success with an empty Coverage, so callers have to expect one.
  if (left == UINT64_MAX) return true;  // nothing drawn
  // right and bottom are the last inked positions themselves, hence the added 1.
  const uint64_t ink_width = right - left + 1, ink_height = bottom - top + 1;
  // One row of the drawing, cropped, as 16-bit coverage.
  std::vector<uint16_t> row(static_cast<size_t>(ink_width));
  // Takes y in the uncropped drawing and overwrites the shared row, so each row must be used
  // before the next is drawn. Subtracting `left` cannot go below zero, as no ink lies before it.
  auto draw_row = [&](uint64_t y) {
    std::fill(row.begin(), row.end(), 0);
    const size_t l = static_cast<size_t>(y / static_cast<uint64_t>(font.height));
    const size_t r = static_cast<size_t>(y % static_cast<uint64_t>(font.height));
    for (const Placed& p : placed[l]) {
      const std::string& text = (*p.rows)[r];
      for (size_t i = 0; i < text.size(); ++i) {
        if (Ink(font, text[i])) row[static_cast<size_t>(p.x + i - left)] = 65535;
      }
    }
  };
  // A drawing that fits is copied as plain 1 or 0 and is never enlarged.
  if (ink_width <= static_cast<uint64_t>(max_width) && ink_height <= static_cast<uint64_t>(max_height)) {
    out.width = static_cast<int>(ink_width);
    out.height = static_cast<int>(ink_height);
    out.value.assign(static_cast<size_t>(ink_width * ink_height), 0.0f);
    for (uint64_t y = 0; y < ink_height; ++y) {
      draw_row(top + y);
      for (uint64_t x = 0; x < ink_width; ++x) {
        out.value[static_cast<size_t>(y * ink_width + x)] = row[static_cast<size_t>(x)] != 0 ? 1.0f : 0.0f;
      }
    }
    return true;
  }
  // The smaller ratio fits both directions and keeps the proportions: 200 x 30 into 80 x 20 gives
  // ratios of 0.4 and about 0.67, so the result is 80 x 12.
  const double scale = std::min(static_cast<double>(max_width) / static_cast<double>(ink_width),
                                static_cast<double>(max_height) / static_cast<double>(ink_height));
  // Truncation can reach 0 for a long, thin drawing, and AccumulatorStart needs at least one cell
  // each way. At 1000 x 2 into 80 x 20 the height becomes 0.16, cut to 0 and raised to 1.
  const int cells_wide = std::clamp(static_cast<int>(static_cast<double>(ink_width) * scale), 1, max_width);
  const int cells_tall = std::clamp(static_cast<int>(static_cast<double>(ink_height) * scale), 1, max_height);
  CellAccumulator acc;
  AccumulatorStart(acc, static_cast<uint32_t>(ink_width), static_cast<uint32_t>(ink_height), cells_wide, cells_tall,
                   false);
  // Ink goes in as full luminance without alpha, so each cell's mean luminance is the share of it
  // that is inked. Only one full-size row is held at a time.
  for (uint64_t y = 0; y < ink_height; ++y) {
    draw_row(top + y);
    AccumulatorAddRow(acc, static_cast<uint32_t>(y), row.data(), nullptr);
  }
  std::vector<double> coverage, luminance;
  AccumulatorResult(acc, coverage, luminance);
  Coverage shrunk;
  shrunk.width = cells_wide;
  shrunk.height = cells_tall;
  shrunk.value.assign(luminance.begin(), luminance.end());
  out = CropToInk(shrunk);
  return true;
}
