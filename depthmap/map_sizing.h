// The size and depth range of a map made for a picture: its columns, rows
// and number of depth levels, from the picture's view width and starting
// separation, or as the user set them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/picture_geometry.h"

// The limits of the options that set them.
constexpr int kMinMapColumns = 1;
constexpr int kMaxMapColumns = 255;  // the longest line a map may have
constexpr int kMinMapRows = 1;
constexpr int kMaxMapRows = 10000;
constexpr int kMinMapLevels = 2;
constexpr int kMaxMapLevels = 10;
// The nearest depth a map has unless --levels sets more: depths 0..5 are
// the comfortable range to fuse, each step narrowing the pattern's repeat
// by one column.
constexpr int kDefaultNearestLevel = 5;
// A frame map (several pictures, the frames of a GIF, words that move)
// holds at most this many frames; words move over --frames of them.
constexpr size_t kMaxFrames = 10000;
constexpr int kMinFrames = 3;
// Words are fitted into at most this many rows unless the rows are set.
constexpr int kMaxTextRows = 24;

struct MapSizing {
  int view_width = kDefaultViewWidth;   // picture columns on screen, 30..80
  int separation = kDefaultSeparation;  // the starting separation S: 12, or the message length up to 20
  int columns = 0;                      // 0: the widest map beside the strip
  int rows = 0;                         // 0: from the picture's aspect, or from the words
  int levels = 0;                       // 0: up to 0..5, as many as leave a separation of at least 3
  bool invert = false;                  // bright is far
  int most_rows = kMaxMapRows;          // rows from the aspect are at most this (a frame's: kMaxFrameRows)
};

// view_width - S - 1 unless set: the map then ends one column before the
// row does, so the row's last depth is a blank, the far plane.
int MapColumns(const MapSizing& sizing);

// The number of levels 0..N-1: N - 1 = min(5, S - 3), at least 1, unless set.
int MapLevels(const MapSizing& sizing);

// Rows for a picture of width x height pixels: round(columns * height /
// width / 2), a character cell being twice as tall as wide; at least 1 and
// at most kMaxMapRows.
int RowsForAspect(int columns, uint32_t width, uint32_t height);

// The reason a frame map refuses `rows` rows set for its frames (at most
// kMaxFrameRows).
std::string FrameRowsRefusal(int rows);
