// Words to a depth map: the letters raised to the nearest level, their
// anti-aliased edges a bevel down to the far plane (a cell at least half
// covered is at the nearest level, less covered ones lower).
#pragma once

#include <cstddef>
#include <string>

#include "depthmap/depth_grid.h"
#include "depthmap/map_sizing.h"

// Words longer than this are refused (a map is at most 253 cells wide
// inside its border: far fewer letters fit).
constexpr size_t kMaxTextLetters = 4096;

// The map is MapColumns wide with its first and last columns empty, and
// as many rows as the words take plus an empty row above and below (at
// most kMaxTextRows), or sizing.rows. The words are made as large as fits
// and centred; they are shrunk to fit, never cut. `font` is as FindFont
// takes it. A letter the outline font lacks is drawn in an installed font
// that has it; a FIGlet font draws only its own letters. False with the
// reason (for the words, or for the font when `font_failed` is set): the
// letters no font has are named, and work past the limits (kMaxTextLetters,
// those of figlet_font.h and outline_text.h) is refused; running out of
// memory is a reason too.
bool TextToMap(const std::string& words, const std::string& font, const MapSizing& sizing, DepthGrid& grid,
               std::string& error, bool& font_failed);
