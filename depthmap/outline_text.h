// Words in an outline font (TrueType, OpenType, Type 1) through FreeType,
// rendered straight onto map cells: the font is scaled twice as wide as
// tall in pixels, so that one pixel is one cell (a cell is twice as tall
// as wide), and FreeType's anti-aliasing gives each cell the share of it
// the letter covers. A letter the font lacks is drawn in an installed font
// that has it; none is ever drawn as the font's box for a missing letter.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "depthmap/text_lines.h"

// A font file mapped into memory for FreeType.
struct MappedFont {
  void* data = nullptr;
  size_t size = 0;
};

// The font asked for, and the fonts that stand in for the letters it lacks.
struct OutlineFont {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::vector<FT_Face> fallback_faces;                 // every face opened besides `face`
  std::vector<std::pair<char32_t, FT_Face>> fallback;  // a lacking letter and the face that draws it
  std::vector<MappedFont> files;
};

// Opens the font in `path` and, through fontconfig, a font for each letter
// of the lines that it lacks. False with the reason: the font cannot be
// loaded (`font_failed` set), or letters that no installed font has (they
// are named). Blanks that no font has are drawn as the font's space.
// Close the font in any case.
bool OpenOutlineFont(const std::string& path, const std::vector<std::u32string>& lines, OutlineFont& font,
                     std::string& error, bool& font_failed);
void CloseOutlineFont(OutlineFont& font);

// Renders the lines at the largest size at which they fit within
// max_width x max_height cells, each line centred, a blank row between
// lines. Letters are kept apart by at least one empty column, so that each
// stands on its own. Each size tried is drawn only as far as it still
// fits, and no letter is drawn larger than the room, so the work stays
// within a few times the cells of the room. False with the reason when
// the words do not fit even when small, or FreeType fails. `em` gets the
// size chosen: the em's width in cells.
bool FitOutlineText(OutlineFont& font, const std::vector<std::u32string>& lines, int max_width, int max_height,
                    Coverage& out, double& em, std::string& error);
