// Words to a depth map: the letters raised to the nearest level, their
// anti-aliased edges a bevel down to the far plane (a cell at least half
// covered is at the nearest level, less covered ones lower).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

// Words that move, as the frames of a frame map.
struct WordMotion {
  bool scroll = false;  // across the map: entering at the right, leaving at the left
  bool rise = false;    // from the far plane up to the nearest level and back
  int frames = 0;       // kMinFrames..kMaxFrames; 0: as many as the motion needs
};

// Words that rise and fall take this many frames unless they are set.
constexpr int kDefaultRiseFrames = 24;
// Words that travel are drawn at most this many columns wide.
constexpr int kMaxScrollWidth = 4096;

// The frames of the words in motion, each as TextToMap sizes a map. Rising,
// the words stay where TextToMap puts them, their depth growing from the
// far plane (the first frame) to the nearest level (the middle ones) and
// falling back (the last). Travelling, they are as tall as TextToMap makes
// them but as wide as they need (up to kMaxScrollWidth columns), and move
// from their first column just inside the right border to their last just
// inside the left: one column a frame unless the frames are set, which then
// spread the way evenly. Both: they travel as they rise and fall. False
// with the reason, as TextToMap.
bool MovingTextToMaps(const std::string& words, const std::string& font, const MapSizing& sizing,
                      const WordMotion& motion, std::vector<DepthGrid>& frames, std::string& error, bool& font_failed);
