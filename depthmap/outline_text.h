// Words in an outline font (TrueType, OpenType, Type 1) through FreeType,
// rendered straight onto map cells: the font is scaled twice as wide as
// tall in pixels, so that one pixel is one cell (a cell is twice as tall
// as wide), and FreeType's anti-aliasing gives each cell the share of it
// the letter covers.
#pragma once

#include <string>
#include <vector>

#include "depthmap/text_lines.h"

// Renders the lines at the largest size at which they fit within
// max_width x max_height cells, each line centred, a blank row between
// lines. Letters are kept apart by at least one empty column, so that each
// stands on its own. False with the reason when the font cannot be loaded
// or the words do not fit even when small; `font_failed` tells which.
// `em` gets the size chosen: the em's width in cells.
bool RenderOutlineText(const std::string& font_path, const std::vector<std::u32string>& lines, int max_width,
                       int max_height, Coverage& out, double& em, std::string& error, bool& font_failed);
