// The row maker: reads the depth map line by line and makes each line's
// picture row in RowBuffer, a random strip of S columns, then columns that
// repeat the column S to their left, S shrinking where the surface comes
// nearer and growing, with fresh random columns, where it recedes (for
// crossed eyes the other way round). Each depth has one separation,
// S0 - (depth - "0") or for crossed eyes S0 + (depth - "0"), wherever it
// stands in a row, S0 being the run's starting separation.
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
// and RowBuffer. Every row starts from the separation of its first depth,
// so a row that ends at another depth than it starts leaves the next rows
// as they are. It works on a thread of its own, so its state has cache
// lines of its own.
struct alignas(64) RowMaker {
  ByteSource input;  // the depth map, set up by DepthMapOpen
  RowBuffer row;
  const Palette* palette = nullptr;
  const CharacterSet* set = nullptr;  // never empty
  RandomSource* random = nullptr;
  bool custom = false;      // the set is a custom message, walked in order
  bool cross_eyed = false;  // S grows where the surface rises
  // Every frame drawn from the same strip: the random source goes back to
  // where it stood at the picture's start (RandomSource::Mark) at each
  // frame, so that only what changes depth changes between frames.
  bool steady = false;
  int view_width = 0;            // 0..kMaxViewWidth
  int16_t start_separation = 0;  // S0: the separation of depth 0
  int16_t separation = 0;        // S at the end of the last row made
  // The separation of each depth character for this run, and the largest
  // of the depths "0" to "9": how far to its left a fresh cell looks for
  // cells it must not repeat.
  int16_t separations[256];
  int16_t reach = 1;
  // The cells of the strip being drawn, each marked with strip_mark at
  // character * 16 + colour; the mark changes with every strip.
  uint8_t strip_marks[256 * 16] = {};
  uint8_t strip_mark = 0;
  // The map's frames (support/frame_map.h): the frame being made (from 1)
  // and its rows so far, whether a second frame has started (the map holds
  // several, each of at most kMaxFrameRows rows), and whether a frame break
  // was read that no row has followed yet.
  int frame = 1;
  int frame_rows = 0;
  bool several_frames = false;
  bool break_pending = false;
};

// Starts a run of the maker, its set, palette and row set up (and the
// random source marked, the place every frame starts from when steady):
// the starting
// S is StartSeparation's (kDefaultSeparation, or the custom message's
// length, at most kMaxStartSeparation); RowBuffer becomes blank cells in
// the palette's first colour, which is what a copy shows where S has fallen
// to 0 or below and it reads a cell not made yet in the run's first row.
void StartRowMaker(RowMaker& maker);

// Makes the next rows of the map into `chunk`, up to `rows` (at most
// kChunkRows) or the end of the map, which the chunk then says. A frame
// break line makes no row: the next row starts a frame (MadeRow's
// frame_start), made as the first row of a picture is, so that a frame
// depends on its own map alone. A frame break that ends the map adds no
// frame. Frames refused (one without rows, one of more than kMaxFrameRows
// in a map of several) end the map there, the chunk naming the frame and
// its rows; the rows of a frame too tall are counted up to its end but not
// made. Returns whether the map has ended.
bool MakeRows(RowMaker& maker, RowChunk& chunk, int rows);
