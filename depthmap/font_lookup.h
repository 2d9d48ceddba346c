// Finds the font that --font names: a font file (an outline font, or a
// FIGlet font by its content), a FIGlet font by name in figlet's font
// directory, or an installed font by its fontconfig name ("DejaVu Serif",
// "Liberation Sans:bold"). No name means DejaVu Sans Bold.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct FontChoice {
  bool figlet = false;
  std::string path;
};

constexpr const char* kDefaultFontName = "DejaVu Sans:bold";
constexpr const char* kFigletDirectory = "/usr/share/figlet";

// False with the reason when nothing of that name can be found.
bool FindFont(const std::string& name, FontChoice& choice, std::string& error);

// An installed font to draw one letter in that the chosen font lacks.
struct FallbackFont {
  char32_t letter;
  std::string path;
  int index;  // the face in a font collection
};

// For each of `letters`, the installed outline fonts (no colour bitmap
// fonts) whose character set has it, most like the font in `font_path`
// first, as fontconfig sorts them; at most `per_letter` for each letter.
// Letters that no installed font has get none.
std::vector<FallbackFont> FindFallbackFonts(const std::string& font_path, const std::vector<char32_t>& letters,
                                            size_t per_letter);
