// The row maker: reads the depth map line by line and makes each line's
// picture row in RowBuffer, a random strip of S columns, then columns that
// repeat the column S to their left, S shrinking where the surface comes
// nearer and growing, with fresh random columns, where it recedes.
#pragma once

#include <cstdint>

#include "generation/depth_map_reader.h"
#include "generation/row_queue.h"
#include "generation/settings.h"
#include "generation/stereogram.h"
#include "support/picture_geometry.h"

class RandomSource;

// The row being made. Column x is characters[x] in palette colour
// colours[x] (0 to 15), as the console draws them. It keeps its contents
// from one row to the next: a copy from a column not made yet in a row
// reads the cell an earlier row left there.
struct RowBuffer {
  uint8_t characters[kMaxViewWidth];
  uint8_t colours[kMaxViewWidth];
};

// What the maker keeps: the depth map, the random source, the separation S
// and RowBuffer. Every row starts from the run's starting S, so a row that
// ends at another depth than it starts leaves the next rows as they are. It
// works on a thread of its own, so its state has cache lines of its own.
struct alignas(64) RowMaker {
  ByteSource input;  // the depth map, set up by DepthMapOpen
  RowBuffer row;
  const Palette* palette = nullptr;
  const CharacterSet* set = nullptr;  // never empty
  RandomSource* random = nullptr;
  bool custom = false;           // the set is a custom message, walked in order
  int view_width = 0;            // 0..kMaxViewWidth
  int16_t start_separation = 0;  // S at the start of every row
  int16_t separation = 0;        // S at the end of the last row made
};

// Starts a run of the maker, its set, palette and row set up: the starting
// S is StartSeparation's (kDefaultSeparation, or the custom message's
// length, at most kMaxStartSeparation); RowBuffer becomes blank cells in
// the palette's first colour, which is what a copy shows where S has fallen
// to 0 or below and it reads a cell not made yet in the run's first row.
void StartRowMaker(RowMaker& maker);

// Makes the next rows of the map into `chunk`, up to `rows` (at most
// kChunkRows) or the end of the map, which the chunk then says. Returns
// whether the map has ended.
bool MakeRows(RowMaker& maker, RowChunk& chunk, int rows);
