// Rendering words and placing them on the map.
#include "depthmap/text_map.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <new>

#include "depthmap/cell_accumulator.h"
#include "depthmap/figlet_font.h"
#include "depthmap/font_lookup.h"
#include "depthmap/outline_text.h"

namespace {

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
bool RenderLargest(OutlineFont& font, const std::vector<std::u32string>& lines, int room_width, int room_height,
                   Coverage& out, std::string& error) {
  double best_em = 0;
  bool any = FitOutlineText(font, lines, room_width, room_height, out, best_em, error);
  if (lines.size() != 1) return any;
  for (size_t count = 2; count <= 4; ++count) {
    std::vector<std::u32string> broken = BreakInto(lines[0], count);
    if (broken.empty()) break;
    Coverage candidate;
    double em = 0;
    std::string reason;
    if (FitOutlineText(font, broken, room_width, room_height, candidate, em, reason)) {
      if (em > best_em * 1.1) {
        out = std::move(candidate);
        best_em = em;
        any = true;
      }
    } else if (reason == "out of memory") {
      error = reason;
      return false;
    }
  }
  if (any) error.clear();
  return any;
}

// The words in an outline font, the font closed again whatever happens.
bool OutlineLetters(const std::string& path, const std::vector<std::u32string>& lines, int room_width, int room_height,
                    Coverage& out, std::string& error, bool& font_failed) {
  struct Closer {
    OutlineFont font;
    ~Closer() { CloseOutlineFont(font); }
  } open;
  if (!OpenOutlineFont(path, lines, open.font, error, font_failed)) return false;
  return RenderLargest(open.font, lines, room_width, room_height, out, error);
}

// The whole file, when it is at most `limit` bytes.
bool ReadFontFile(const std::string& path, size_t limit, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  text.clear();
  char chunk[1 << 16];
  while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0) {
    text.append(chunk, static_cast<size_t>(in.gcount()));
    if (text.size() > limit) {
      error = "too large: a FIGlet font of more than " + std::to_string(limit >> 20) + " MB";
      return false;
    }
  }
  if (in.bad()) {
    error = "cannot be read";
    return false;
  }
  return true;
}

// The words in a FIGlet font: only the letters of the words are kept.
bool FigletLetters(const std::string& path, const std::vector<std::u32string>& lines, int room_width, int room_height,
                   Coverage& out, std::string& error, bool& font_failed) {
  std::string text;
  FigletFont figlet;
  const std::vector<char32_t> wanted = DistinctLetters(lines);
  if (!ReadFontFile(path, kMaxFigletFontBytes, text, error) || !ParseFigletFont(text, figlet, error, &wanted)) {
    font_failed = true;
    return false;
  }
  text.clear();
  text.shrink_to_fit();
  return DrawFigletText(figlet, lines, room_width, room_height, out, error);
}

size_t LetterCount(const std::vector<std::u32string>& lines) {
  size_t count = 0;
  for (const auto& line : lines) count += line.size();
  return count;
}

bool WordsToMap(const std::string& words, const std::string& font, const MapSizing& sizing, DepthGrid& grid,
                std::string& error, bool& font_failed) {
  font_failed = false;
  std::vector<std::u32string> lines = SplitTextLines(words);
  if (!HasVisibleText(lines)) {
    error = "the text is empty";
    return false;
  }
  if (const size_t letters = LetterCount(lines); letters > kMaxTextLetters) {
    error = "too long: " + std::to_string(letters) + " letters (at most " + std::to_string(kMaxTextLetters) + ")";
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
    if (!FigletLetters(choice.path, lines, room_width, room_height, letters, error, font_failed)) return false;
  } else if (!OutlineLetters(choice.path, lines, room_width, room_height, letters, error, font_failed)) {
    return false;
  }
  if (letters.width == 0) {
    error = "its letters leave no mark in the font";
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

}  // namespace

bool TextToMap(const std::string& words, const std::string& font, const MapSizing& sizing, DepthGrid& grid,
               std::string& error, bool& font_failed) {
  try {
    return WordsToMap(words, font, sizing, grid, error, font_failed);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
}
