// Picture rows from depth-map lines.
#include "generation/row_maker.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "generation/random.h"

namespace {

int PaletteDraw(RowMaker& m) {
  const Palette& palette = *m.palette;
  return palette.colours[m.random->Next(palette.count)];
}

// Draws `count` cells (1 to 80), each a palette draw, then a character draw,
// with one call of the random source.
void DrawCells(RowMaker& m, uint8_t* characters, uint8_t* colours, int count) {
  const Palette& palette = *m.palette;
  const CharacterSet& set = *m.set;
  int values[2 * 80];
  m.random->NextPairs(palette.count, set.count, count, values);
  for (int j = 0; j < count; ++j) {
    colours[j] = palette.colours[values[2 * j]];
    characters[j] = set.chars[values[2 * j + 1]];
  }
}

// RowBuffer[x] := RowBuffer[x - S]. With S of 1 or more this reads a column
// already made in this row. A separation of 0 or below (a map whose depths
// rise by more than S) reads the current or a later column, which holds a
// blank or a cell of an earlier row of this run; nothing is read outside the
// row.
void CopyColumn(RowBuffer& row, int x, int separation) {
  int from = x - separation;
  if (from < 0 || from >= 80) return;
  row.characters[x] = row.characters[from];
  row.colours[x] = row.colours[from];
}

// A depth character's code; blanks count as "0".
inline int DepthCode(char c) { return c == ' ' ? '0' : static_cast<unsigned char>(c); }

// Draws the random strip at the row's start, columns 0 to `end` - 1: a
// message's letters in turn, each in a palette draw, or cell draws.
void DrawStrip(RowMaker& m, int end) {
  RowBuffer& row = *m.row;
  const CharacterSet& set = *m.set;
  if (m.custom) {
    for (int x = 0, i = 0; x < end; ++x) {
      row.colours[x] = static_cast<uint8_t>(PaletteDraw(m));
      row.characters[x] = set.chars[i];
      i = (i + 1) % set.count;
    }
  } else {
    DrawCells(m, row.characters, row.colours, end);
  }
}

// Makes the row's cells in RowBuffer from the depth line (depths indexed
// from 1, padded with blanks past the view width). Map column k stands at
// picture column S0 + k - 1 in every row, S0 being the run's starting
// separation, and every depth has one separation wherever it stands:
// S = S0 - (depth - "0"), or for crossed eyes S0 + (depth - "0") up to the
// view width less one. The row starts with a random strip as wide as its
// first depth's separation (at least one cell: a first depth of S0 or more
// leaves one), copies at that separation carry the first depth up to
// column S0 - 1, and from there each column copies the cell S to its left;
// where S grows (the surface recedes, or for crossed eyes rises) the cell
// is fresh. Kept out of line: in a function of its own the row loop keeps
// its values in registers, which it does not once inlined.
[[gnu::noinline]] void MakeRowCells(RowMaker& m, const char* depth) {
  RowBuffer& row = *m.row;
  const int view_width = m.view_width;
  const int start = m.start_separation;
  // S at a depth code c is offset + sign * c, at most `widest`.
  const int sign = m.cross_eyed ? 1 : -1;
  const int offset = m.cross_eyed ? start - '0' : start + '0';
  const int widest = m.cross_eyed ? view_width - 1 : INT_MAX;
  const int first = DepthCode(depth[1]);
  const int strip = std::max(std::min(offset + sign * first, widest), 1);
  DrawStrip(m, std::min(strip, view_width));
  for (int x = strip; x < start && x < view_width; ++x) CopyColumn(row, x, strip);
  int x = std::max(strip, start);
  int k = x - start + 1;
  // S at the map column before k; the first map column compares nothing,
  // as if with itself.
  int separation = std::min(offset + sign * DepthCode(depth[k > 1 ? k - 1 : 1]), widest);
  for (; x < view_width; ++x, ++k) {
    const int next = std::min(offset + sign * DepthCode(depth[k]), widest);
    const int growth = next - separation;
    separation = next;
    if (growth > 0 || x < separation) {
      // Fresh random cells where S grows, one for each step; only the
      // last stays. A separation reaching past the row's start (a depth
      // below "0", or for crossed eyes a high one near the start) has
      // nothing to copy either: one fresh cell.
      uint8_t characters[16];
      uint8_t colours[16];
      for (int left = growth > 0 ? growth : 1; left > 0;) {
        const int n = left < 16 ? left : 16;
        DrawCells(m, characters, colours, n);
        row.characters[x] = characters[n - 1];
        row.colours[x] = colours[n - 1];
        left -= n;
      }
    } else {
      CopyColumn(row, x, separation);
    }
  }
  m.separation = static_cast<int16_t>(separation);
}

}  // namespace

void StartRowMaker(RowMaker& m) {
  m.start_separation = static_cast<int16_t>(StartSeparation(m.custom, m.set->count));
  m.separation = m.start_separation;
  std::memset(m.row->characters, ' ', sizeof m.row->characters);
  std::memset(m.row->colours, m.palette->colours[0], sizeof m.row->colours);
}

bool MakeRows(RowMaker& m, RowChunk& chunk, int rows) {
  char depth[kMaxLineLength + 1 + 80 + 1];
  const RowBuffer& row = *m.row;
  int count = 0;
  chunk.ended = false;
  chunk.end_test_failed = false;
  chunk.write_failed = false;
  chunk.read_error = 0;
  while (count < rows) {
    bool at_end = true;
    if (int status = DepthMapAtEnd(m.input, at_end); status != 0) {
      // A map that cannot be read any further ends here.
      chunk.ended = true;
      chunk.end_test_failed = true;
      chunk.read_error = status;
      break;
    }
    if (at_end) {
      chunk.ended = true;
      break;
    }
    MadeRow& made = chunk.rows[count++];
    int length = 0;
    const int status = DepthMapReadLine(m.input, depth + 1, length);
    made.event = status == 0 ? kRowMade : kRowAfterReadError;
    if (status != 0) chunk.read_error = status;
    // Depths are indexed from 1; the line is padded with 80 blanks.
    std::memset(depth + 1 + length, ' ', 80);
    MakeRowCells(m, depth);
    std::memcpy(made.characters, row.characters, sizeof(made.characters));
    std::memcpy(made.colours, row.colours, sizeof(made.colours));
  }
  chunk.count = count;
  return chunk.ended;
}
