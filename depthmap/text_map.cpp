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

// Whether there are words to draw, and not too many.
bool CheckWords(const std::vector<std::u32string>& lines, std::string& error) {
  if (!HasVisibleText(lines)) {
    error = "the text is empty";
    return false;
  }
  if (const size_t count = LetterCount(lines); count > kMaxTextLetters) {
    error = "too long: " + std::to_string(count) + " letters (at most " + std::to_string(kMaxTextLetters) + ")";
    return false;
  }
  return true;
}

// The lines drawn within room_width x room_height cells, as coverage that
// is 1 over the letters' bodies.
bool DrawWords(const std::vector<std::u32string>& lines, const std::string& font, int room_width, int room_height,
               Coverage& letters, std::string& error, bool& font_failed) {
  FontChoice choice;
  if (!FindFont(font, choice, error)) {
    font_failed = true;
    return false;
  }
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
  return true;
}

// The room inside the map's empty border; false with the reason when there
// is none.
bool WordRoom(const MapSizing& sizing, int& room_width, int& room_height, std::string& error) {
  const int columns = MapColumns(sizing);
  const int rows = sizing.rows > 0 ? sizing.rows : kMaxTextRows;
  room_width = columns - 2;
  room_height = rows - 2;
  if (room_width < 1 || room_height < 1) {
    error = "a map of " + std::to_string(columns) + " columns and " + std::to_string(rows) +
            " rows leaves no room for words inside its empty border";
    return false;
  }
  return true;
}

// The letters with their left column at `left` (clipped to the room inside
// the border), raised `share` of the way to the nearest level.
DepthGrid PlaceWords(const Coverage& letters, const MapSizing& sizing, int left, double share) {
  const int columns = MapColumns(sizing);
  const int rows = sizing.rows > 0 ? sizing.rows : letters.height + 2;
  std::vector<double> coverage(static_cast<size_t>(columns) * rows, 0.0);
  const int top = (rows - letters.height) / 2;
  for (int y = 0; y < letters.height; ++y) {
    for (int x = std::max(0, 1 - left); x < letters.width && left + x <= columns - 2; ++x) {
      coverage[static_cast<size_t>(top + y) * columns + left + x] = letters.at(x, y) * share;
    }
  }
  return LevelsFromCoverage(columns, rows, coverage, MapLevels(sizing), sizing.invert);
}

bool WordsToMap(const std::string& words, const std::string& font, const MapSizing& sizing, DepthGrid& grid,
                std::string& error, bool& font_failed) {
  font_failed = false;
  const std::vector<std::u32string> lines = SplitTextLines(words);
  int room_width = 0, room_height = 0;
  if (!CheckWords(lines, error) || !WordRoom(sizing, room_width, room_height, error)) return false;
  Coverage letters;
  if (!DrawWords(lines, font, room_width, room_height, letters, error, font_failed)) return false;
  grid = PlaceWords(letters, sizing, 1 + (room_width - letters.width) / 2, 1.0);
  return true;
}

// How far up frame `frame` of `count` is when the words rise and fall: 0 at
// the first and last, 1 in the middle.
double RiseShare(int frame, int count) {
  const int peak = std::max(1, (count - 1) / 2);
  return std::min(1.0, static_cast<double>(std::min(frame, count - 1 - frame)) / peak);
}

bool MovingWordsToMaps(const std::string& words, const std::string& font, const MapSizing& sizing,
                       const WordMotion& motion, std::vector<DepthGrid>& frames, std::string& error,
                       bool& font_failed) {
  font_failed = false;
  const std::vector<std::u32string> lines = SplitTextLines(words);
  int room_width = 0, room_height = 0;
  if (!CheckWords(lines, error) || !WordRoom(sizing, room_width, room_height, error)) return false;
  // Words that travel are drawn as large as the rows let them be, however
  // wide that makes them.
  Coverage letters;
  if (!DrawWords(lines, font, motion.scroll ? kMaxScrollWidth : room_width, room_height, letters, error, font_failed)) {
    return false;
  }
  const int columns = MapColumns(sizing);
  // Travelling, from the first column of the letters at the room's right
  // edge to their last at its left edge, one column a frame unless the
  // frames are set.
  const int first = columns - 2, last = 2 - letters.width;
  const int distance = first - last;
  int count = motion.frames;
  if (count == 0) {
    count = motion.scroll ? std::clamp(distance + 1, kMinFrames, static_cast<int>(kMaxFrames)) : kDefaultRiseFrames;
  }
  frames.clear();
  frames.reserve(static_cast<size_t>(count));
  const int centred = 1 + (room_width - letters.width) / 2;
  for (int k = 0; k < count; ++k) {
    int left = centred;
    if (motion.scroll) {
      left = first - static_cast<int>((static_cast<int64_t>(k) * distance * 2 + (count - 1)) / (2 * (count - 1)));
    }
    frames.push_back(PlaceWords(letters, sizing, left, motion.rise ? RiseShare(k, count) : 1.0));
  }
  return true;
}

}  // namespace

bool MovingTextToMaps(const std::string& words, const std::string& font, const MapSizing& sizing,
                      const WordMotion& motion, std::vector<DepthGrid>& frames, std::string& error, bool& font_failed) {
  try {
    return MovingWordsToMaps(words, font, sizing, motion, frames, error, font_failed);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
}

bool TextToMap(const std::string& words, const std::string& font, const MapSizing& sizing, DepthGrid& grid,
               std::string& error, bool& font_failed) {
  try {
    return WordsToMap(words, font, sizing, grid, error, font_failed);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
}
