// The depth a text stereogram hides, read back from its cells alone.
//
// In a random-character stereogram every cell of a row repeats the cell one
// separation to its left, the separation being the background's S0 less the
// depth there (wall-eyed) or S0 plus the depth (cross-eyed). So for each
// cell the reveal looks for the separation to the cell it repeats: the same
// character in the same colours. Chance matches and the other separations a
// cell also fits are told from the true one by its neighbours: the true one
// explains the longest unbroken run of cells around it (CellSeparation in
// reveal.cpp says how). S0 is the background's separation: the largest
// (cross-eyed: the smallest) found in at least half of the rows. A cell
// that repeats nothing (a fresh cell where the surface recedes) takes the
// depth to its right, or to its left at a row's end.
//
// Picture column x holds the map's column x - S0 (from 0): the first S0
// columns, the random strip, carry no depth. Rows with few glyphs (a blank
// line, the focusing marks) are no rows of the stereogram and are left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/frames.h"
#include "viewer/replay.h"

// The largest separation looked for.
constexpr int kRevealMaxSeparation = 40;
// Taller pictures are refused: their cells are held until the end.
constexpr uint64_t kRevealMaxRows = 65536;

// The rows of a picture, held until all have come.
struct RevealCells {
  std::vector<uint8_t> chars, attrs;  // kScreenColumns a row
  uint64_t rows = 0;                  // rows handed on, held or not
};

// A RowSink's function: keeps one row (`context` is a RevealCells).
void RevealTakeRow(void* context, const uint8_t* chars, const uint8_t* attrs, int width);

struct RevealedDepth {
  int separation = 0;         // S0, the background's separation
  int columns = 0;            // the map's columns: the picture's width less S0
  int rows = 0;               // the stereogram's rows
  int deepest = 0;            // the largest depth found
  int brightest = 0;          // the depth shaded brightest: the largest that a fair share of cells show
  std::vector<int8_t> depth;  // rows x columns, row by row; -1 where nothing tells
};

// Reads the depth from the held rows of a picture `width` columns wide (the
// widest a row was drawn). False with the reason when the picture is too
// tall or shows no repeating pattern.
bool RevealDepth(const RevealCells& cells, int width, bool cross_eyed, RevealedDepth* depth, std::string* error);

// The depth as a map zemta reads: a digit per column (0 where nothing tells,
// 9 at most), each row ending in CR LF.
std::string RevealMapText(const RevealedDepth& depth);

// The depth as shaded cells, nearer brighter, stretched over 0 to the
// brightest depth (a few stray cells read nearer are as bright); `columns`
// cells a row (at least the map's: blank past it).
void RevealShadeRows(const RevealedDepth& depth, int columns, const RowSink& sink);

// The shaded depth as a frame of an ANSImation: its first kScreenRows rows
// from the top, 80 columns (blank past the map's).
void RevealShadeFrame(const RevealedDepth& depth, Frame& frame);

// The reveal of an ANSImation, frame by frame as the replay ends them: each
// frame is read by itself, as the screen shows it when it ends (the first
// also with the rows that scrolled off the top before), at the widest
// column drawn so far, and its depth handed on at once. The first frame is
// held until a second one ends; a picture that ends with one frame is a
// still picture, read from all its rows as RevealDepth reads them.
struct RevealFrames {
  const Replay* replay = nullptr;  // the replay feeding the sink
  bool cross_eyed = false;
  // Takes each frame's depth in turn, `index` from 0.
  void (*take)(void* context, const RevealedDepth& depth, uint64_t index) = nullptr;
  void* context = nullptr;
  RevealCells held;         // the rows handed on until a second frame ends
  uint64_t first_held = 0;  // of them, those handed on before the first frame ended
  Frame first;              // the screen as the first frame ended
  int first_width = 0;      // the widest column drawn by then
  RevealCells cells;        // the frame being read
  RevealedDepth depth;      // and its depth
  uint64_t frames = 0;      // frames ended
  std::string error;        // why a frame could not be read, naming it: no later one is read
};

// The sink the replay hands the rows and the frames to.
RowSink RevealFramesSink(RevealFrames& frames);

// After ReplayFinish: reads a still picture, the one frame; false with the
// reason when a frame could not be read.
bool RevealFramesFinish(RevealFrames& frames, std::string* error);
