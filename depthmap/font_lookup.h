// Finds the font that --font names: a font file (an outline font, or a
// FIGlet font by its content), a FIGlet font by name in figlet's font
// directory, or an installed font by its fontconfig name ("DejaVu Serif",
// "Liberation Sans:bold"). No name means DejaVu Sans Bold.
#pragma once

#include <string>

struct FontChoice {
  bool figlet = false;
  std::string path;
};

constexpr const char* kDefaultFontName = "DejaVu Sans:bold";
constexpr const char* kFigletDirectory = "/usr/share/figlet";

// False with the reason when nothing of that name can be found.
bool FindFont(const std::string& name, FontChoice& choice, std::string& error);
