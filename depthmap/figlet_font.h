// FIGlet fonts (.flf): letters drawn with characters, read as their format
// is documented: the "flf2a" header with the hardblank, the height and the
// comment line count; then the characters 32..126 and the seven German
// letters, each `height` lines ended by an end mark; then characters
// tagged with their code. Each drawn character counts as a covered cell,
// blanks and hardblanks as empty ones.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "depthmap/text_lines.h"

struct FigletFont {
  int height = 0;
  char hardblank = '$';
  std::map<char32_t, std::vector<std::string>> glyphs;  // each `height` rows
};

// Parses a font from its text. False with the reason when it is no FIGlet font.
bool ParseFigletFont(const std::string& text, FigletFont& font, std::string& error);

// The lines in the font, each character at its full width, lines one under
// the other; characters the font lacks are left out.
Coverage RenderFigletText(const FigletFont& font, const std::vector<std::u32string>& lines);
