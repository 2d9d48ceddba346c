// Words to a depth map: the letters raised to the nearest level, their
// anti-aliased edges a bevel down to the far plane (a cell at least half
// covered is at the nearest level, less covered ones lower).
#pragma once

#include <string>

#include "depthmap/depth_grid.h"
#include "depthmap/map_sizing.h"

// The map is MapColumns wide with its first and last columns empty, and
// as many rows as the words take plus an empty row above and below (at
// most kMaxTextRows), or sizing.rows. The words are made as large as fits
// and centred; they are shrunk to fit, never cut. `font` is as FindFont
// takes it. False with the reason (for the words, or for the font when
// `font_failed` is set).
bool TextToMap(const std::string& words, const std::string& font, const MapSizing& sizing, DepthGrid& grid,
               std::string& error, bool& font_failed);
