// FIGlet fonts (.flf): letters drawn with characters, read as their format
// is documented: the "flf2a" header with the hardblank, the height and the
// comment line count; then the characters 32..126 and the seven German
// letters, each `height` lines ended by an end mark; then characters
// tagged with their code. Each drawn character counts as a covered cell,
// blanks and hardblanks as empty ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "depthmap/text_lines.h"

// The limits of a font and of the words drawn in it. No font that figlet
// ships comes near them; past them the work is refused, with the reason.
constexpr size_t kMaxFigletFontBytes = size_t{16} << 20;
constexpr int kMaxFigletHeight = 256;                         // rows of a letter
constexpr size_t kMaxFigletWidth = 1000;                      // columns of a letter
constexpr uint64_t kMaxFigletColumns = uint64_t{1} << 20;     // of the words at full size
constexpr uint64_t kMaxFigletCharacters = uint64_t{1} << 26;  // of the words at full size, in all

struct FigletFont {
  int height = 0;
  char hardblank = '$';
  std::map<char32_t, std::vector<std::string>> glyphs;  // each `height` rows
};

// Parses a font from its text. `wanted`, when given, lists the only
// letters to keep (those of the words to draw); the others are read and
// checked but not kept. False with the reason when it is no FIGlet font or
// a letter passes the limits.
bool ParseFigletFont(const std::string& text, FigletFont& font, std::string& error,
                     const std::vector<char32_t>* wanted = nullptr);

// The lines drawn as figlet draws them, each character at its full width,
// lines one under the other and centred, cropped to what is drawn: at that
// size when it fits within max_width x max_height cells, otherwise made
// smaller by area averaging, keeping its proportions (the characters then
// become partly covered cells). The drawing is made row by row as it is
// averaged, never whole at its full size. False with the reason when the
// font lacks letters of the words (they are named) or the drawing at full
// size would pass the limits above.
bool DrawFigletText(const FigletFont& font, const std::vector<std::u32string>& lines, int max_width, int max_height,
                    Coverage& out, std::string& error);
