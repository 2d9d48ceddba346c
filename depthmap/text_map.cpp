// Rendering words and placing them on the map.
#include "depthmap/text_map.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "depthmap/cell_accumulator.h"
#include "depthmap/figlet_font.h"
#include "depthmap/font_lookup.h"
#include "depthmap/outline_text.h"

namespace {

// A FIGlet drawing larger than the room is made smaller by area averaging,
// keeping its proportions: the characters then become partly covered cells.
Coverage ShrinkToFit(const Coverage& c, int max_width, int max_height) {
  if (c.width <= max_width && c.height <= max_height) return c;
  double scale = std::min(static_cast<double>(max_width) / c.width, static_cast<double>(max_height) / c.height);
  int width = std::clamp(static_cast<int>(std::floor(c.width * scale)), 1, max_width);
  int height = std::clamp(static_cast<int>(std::floor(c.height * scale)), 1, max_height);
  CellAccumulator acc;
  AccumulatorStart(acc, static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height), width, height, false);
  std::vector<uint16_t> row(static_cast<size_t>(c.width));
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) row[static_cast<size_t>(x)] = static_cast<uint16_t>(std::lround(c.at(x, y) * 65535.0f));
    AccumulatorAddRow(acc, static_cast<uint32_t>(y), row.data(), nullptr);
  }
  std::vector<double> coverage, luminance;
  AccumulatorResult(acc, coverage, luminance);
  Coverage out;
  out.width = width;
  out.height = height;
  out.value.assign(luminance.begin(), luminance.end());
  return out;
}

// One line of words broken at blanks into `count` lines of about equal
// length; empty when there are too few words.
std::vector<std::u32string> BreakInto(const std::u32string& line, size_t count) {
  std::vector<std::u32string> words;
  size_t start = 0;
  while (start < line.size()) {
    size_t end = line.find(U' ', start);
    if (end == std::u32string::npos) end = line.size();
    if (end > start) words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  if (words.size() < count) return {};
  size_t letters = 0;
  for (const auto& w : words) letters += w.size() + 1;
  const double target = static_cast<double>(letters) / count;
  std::vector<std::u32string> lines(1);
  for (size_t i = 0; i < words.size(); ++i) {
    const size_t left = words.size() - i;
    const size_t lines_to_fill = count - lines.size();
    bool full = !lines.back().empty() && lines.back().size() + words[i].size() / 2.0 > target;
    if (!lines.back().empty() && lines_to_fill > 0 && (full || left == lines_to_fill)) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += U' ';
    lines.back() += words[i];
  }
  return lines.size() == count ? lines : std::vector<std::u32string>{};
}

// The words as given and, for a single line, broken at blanks into two to
// four lines: whichever lets the letters be largest.
bool RenderLargest(const std::string& font_path, const std::vector<std::u32string>& lines, int room_width,
                   int room_height, Coverage& out, std::string& error, bool& font_failed) {
  double best_em = 0;
  bool any = RenderOutlineText(font_path, lines, room_width, room_height, out, best_em, error, font_failed);
  if (font_failed || lines.size() != 1) return any;
  for (size_t count = 2; count <= 4; ++count) {
    std::vector<std::u32string> broken = BreakInto(lines[0], count);
    if (broken.empty()) break;
    Coverage candidate;
    double em = 0;
    std::string ignored;
    if (RenderOutlineText(font_path, broken, room_width, room_height, candidate, em, ignored, font_failed) &&
        em > best_em * 1.1) {
      out = std::move(candidate);
      best_em = em;
      any = true;
    }
  }
  if (any) error.clear();
  return any;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

bool TextToMap(const std::string& words, const std::string& font, const MapSizing& sizing, DepthGrid& grid,
               std::string& error, bool& font_failed) {
  font_failed = false;
  std::vector<std::u32string> lines = SplitTextLines(words);
  if (!HasVisibleText(lines)) {
    error = "the text is empty";
    return false;
  }
  const int columns = MapColumns(sizing);
  const int room_width = columns - 2;
  const int room_height = (sizing.rows > 0 ? sizing.rows : kMaxTextRows) - 2;
  if (room_width < 1 || room_height < 1) {
    error = "a map of " + std::to_string(columns) + " columns and " +
            std::to_string(sizing.rows > 0 ? sizing.rows : kMaxTextRows) +
            " rows leaves no room for words inside its empty border";
    return false;
  }
  FontChoice choice;
  if (!FindFont(font, choice, error)) {
    font_failed = true;
    return false;
  }
  Coverage letters;
  if (choice.figlet) {
    std::string text;
    FigletFont figlet;
    if (!ReadWholeFile(choice.path, text)) {
      error = "cannot be read";
      font_failed = true;
      return false;
    }
    if (!ParseFigletFont(text, figlet, error)) {
      font_failed = true;
      return false;
    }
    letters = CropToInk(ShrinkToFit(CropToInk(RenderFigletText(figlet, lines)), room_width, room_height));
  } else if (!RenderLargest(choice.path, lines, room_width, room_height, letters, error, font_failed)) {
    return false;
  }
  if (letters.width == 0) {
    error = "none of its letters is in the font";
    return false;
  }
  // A cell half covered or more is part of the letter's body, at the
  // nearest level; the less covered cells of its edges slope down from it.
  // Small letters, whose strokes cover no cell that much, are scaled up to
  // their most covered cell.
  float most = 0.0f;
  for (float v : letters.value) most = std::max(most, v);
  const float body = std::min(0.5f, most);
  for (float& v : letters.value) v = std::min(1.0f, v / body);
  const int rows = sizing.rows > 0 ? sizing.rows : letters.height + 2;
  std::vector<double> coverage(static_cast<size_t>(columns) * rows, 0.0);
  const int left = 1 + (room_width - letters.width) / 2;
  const int top = (rows - letters.height) / 2;
  for (int y = 0; y < letters.height; ++y) {
    for (int x = 0; x < letters.width; ++x) {
      coverage[static_cast<size_t>(top + y) * columns + left + x] = letters.at(x, y);
    }
  }
  grid = LevelsFromCoverage(columns, rows, coverage, MapLevels(sizing), sizing.invert);
  return true;
}
