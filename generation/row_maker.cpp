// Picture rows from depth-map lines.
#include "generation/row_maker.h"

#include <cstring>

#include "generation/random.h"

namespace {

int PaletteDraw(RowMaker& m) {
  const Palette& palette = *m.palette;
  return palette.colours[m.random->Next(palette.count)];
}

// Draws `count` cells (1 to kMaxViewWidth), each a palette draw, then a
// character draw, with one call of the random source.
void DrawCells(RowMaker& m, uint8_t* characters, uint8_t* colours, int count) {
  const Palette& palette = *m.palette;
  const CharacterSet& set = *m.set;
  int values[2 * kMaxViewWidth];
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
  if (from < 0 || from >= kMaxViewWidth) return;
  row.characters[x] = row.characters[from];
  row.colours[x] = row.colours[from];
}

// A depth character's code; blanks count as "0".
inline int DepthCode(char c) { return c == ' ' ? '0' : static_cast<unsigned char>(c); }

// Makes the row's cells in RowBuffer from the depth line (depths indexed
// from 1, padded with blanks past the view width). Kept out of line: in a
// function of its own the row loop keeps its values in registers, which it
// does not once inlined.
[[gnu::noinline]] void MakeRowCells(RowMaker& m, const char* depth) {
  RowBuffer& row = m.row;
  const CharacterSet& set = *m.set;
  const bool custom = m.custom;
  const int view_width = m.view_width;
  int separation = m.start_separation;
  int k = 1;
  int i = 0;
  // The depth at k - 1; the first depth step (k = 1) compares nothing, as if
  // with itself.
  int previous = DepthCode(depth[1]);
  for (int x = 0; x < view_width; ++x) {
    if (x < separation) {
      // Random strip up to S: the depth line is not advanced.
      const int strip_end = separation < view_width ? separation : view_width;
      if (custom) {
        for (; x < strip_end; ++x) {
          row.colours[x] = static_cast<uint8_t>(PaletteDraw(m));
          row.characters[x] = set.chars[i];
          i = (i + 1) % set.count;
        }
      } else {
        DrawCells(m, row.characters + x, row.colours + x, strip_end - x);
        x = strip_end;
      }
      --x;  // the loop steps past the strip's last column
      continue;
    }
    const int current = DepthCode(depth[k]);
    const int d = previous - current;
    previous = current;
    if (d > 0) {
      // Fresh random cells where the surface recedes, one for each step S
      // grows; only the last stays.
      uint8_t characters[16];
      uint8_t colours[16];
      for (int left = d; left > 0;) {
        const int n = left < 16 ? left : 16;
        DrawCells(m, characters, colours, n);
        row.characters[x] = characters[n - 1];
        row.colours[x] = colours[n - 1];
        left -= n;
      }
      separation += d;
    } else {
      // Where the surface comes nearer S shrinks by the rise first; the
      // update is made without a branch, as every edge of the shape would
      // mispredict one.
      separation += d < 0 ? d : 0;
      CopyColumn(row, x, separation);
    }
    ++k;
  }
  m.separation = static_cast<int16_t>(separation);
}

}  // namespace

void StartRowMaker(RowMaker& m) {
  m.start_separation = static_cast<int16_t>(StartSeparation(m.custom, m.set->count));
  m.separation = m.start_separation;
  std::memset(m.row.characters, ' ', sizeof m.row.characters);
  std::memset(m.row.colours, m.palette->colours[0], sizeof m.row.colours);
}

bool MakeRows(RowMaker& m, RowChunk& chunk, int rows) {
  // Depths are indexed from 1; past the line come blanks, enough for the
  // widest view.
  char depth[1 + kMaxLineLength + kMaxViewWidth + 1];
  const RowBuffer& row = m.row;
  int count = 0;
  ClearChunk(chunk);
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
    std::memset(depth + 1 + length, ' ', kMaxViewWidth);
    MakeRowCells(m, depth);
    std::memcpy(made.characters, row.characters, sizeof(made.characters));
    std::memcpy(made.colours, row.colours, sizeof(made.colours));
  }
  chunk.count = count;
  return chunk.ended;
}
