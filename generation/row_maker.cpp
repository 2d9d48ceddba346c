// Picture rows from depth-map lines.
#include "generation/row_maker.h"

#include <algorithm>
#include <cstring>

#include "generation/random.h"
#include "support/frame_map.h"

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

// How often a fresh cell that repeats a cell it could be mistaken for is
// drawn again before the last draw is taken as it is.
constexpr int kRedraws = 8;

// Sixteen cells' characters or colours at once.
using CellBytes = uint8_t __attribute__((vector_size(16)));

// Whether the cell (character, colour) at column x repeats none of the
// `reach` cells to its left. A viewer fusing the row at any separation up
// to `reach`, the largest a depth gives, compares cells that far apart; in a
// stretch that repeats every S columns a pair of like cells t apart is
// fused at S - t and S + t as well as at S. The cells are compared sixteen
// at a time, in blocks ending at x; the few at the row's start that no
// block can hold one by one.
inline bool RepeatsNone(const RowBuffer& row, int x, int reach, uint8_t character, uint8_t colour) {
  const int first = x > reach ? x - reach : 0;
  const CellBytes characters = CellBytes{} + character;
  const CellBytes colours = CellBytes{} + colour;
  static constexpr CellBytes kLane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  CellBytes found = {};
  int end = x;
  for (; end - first > 0 && end >= 16; end -= 16) {
    CellBytes block_characters, block_colours;
    std::memcpy(&block_characters, row.characters + end - 16, 16);
    std::memcpy(&block_colours, row.colours + end - 16, 16);
    // Lanes before `first` are out of reach.
    const int before = first - (end - 16);
    const auto in_reach = kLane >= static_cast<uint8_t>(before > 0 ? before : 0);
    found |= reinterpret_cast<CellBytes>((block_characters == characters) & (block_colours == colours) & in_reach);
  }
  bool repeats = false;
  for (int from = first; from < end; ++from) {
    repeats |= (row.characters[from] == character) & (row.colours[from] == colour);
  }
  uint64_t halves[2];
  std::memcpy(halves, &found, sizeof halves);
  return !repeats && (halves[0] | halves[1]) == 0;
}

// Draws a fresh cell at column x. Of the `count` cells drawn (as many as
// the steps S grows by, at least one) it keeps the last that repeats none
// of the cells within `reach` to its left; when none of them does, it
// draws up to kRedraws more, one at a time, and keeps the first that
// repeats none, or else the last drawn. Kept out of line, so that the row
// loop, which only now and then comes here, keeps its values in registers.
[[gnu::noinline]] void DrawFreshCell(RowMaker& m, int x, int count, int reach) {
  RowBuffer& row = m.row;
  uint8_t characters[16];
  uint8_t colours[16];
  uint8_t character = 0;
  uint8_t colour = 0;
  bool clean = false;
  for (int left = count; left > 0;) {
    const int n = left < 16 ? left : 16;
    DrawCells(m, characters, colours, n);
    for (int j = 0; j < n; ++j) {
      const bool repeats_none = RepeatsNone(row, x, reach, characters[j], colours[j]);
      if (repeats_none || !clean) {
        character = characters[j];
        colour = colours[j];
        clean = repeats_none;
      }
    }
    left -= n;
  }
  for (int redraw = 0; redraw < kRedraws && !clean; ++redraw) {
    DrawCells(m, &character, &colour, 1);
    clean = RepeatsNone(row, x, reach, character, colour);
  }
  row.characters[x] = character;
  row.colours[x] = colour;
}

// The strip's cells are marked in RowMaker::strip_marks, at
// character * 16 + colour, with the strip's own mark: looking a cell up
// costs less than comparing the cells, and a new strip needs no clearing.
inline int CellIndex(uint8_t character, uint8_t colour) { return character * 16 + (colour & 15); }

// Starts a strip's marks.
inline void NewStripMark(RowMaker& m) {
  if (++m.strip_mark == 0) {
    // The marks came round: the old ones go.
    std::memset(m.strip_marks, 0, sizeof m.strip_marks);
    m.strip_mark = 1;
  }
}

// Draws the random strip at the row's start, columns 0 to `end` - 1, each
// cell where it can repeating none within `reach` to its left. A message's
// letters come in turn, each in a palette draw, drawn again up to kRedraws
// times while the letter in that colour repeats a cell (the letters keep
// their order, so only the colour can differ). Otherwise the cells are
// drawn all at once, then each, from the left, drawn again one at a time
// up to kRedraws times while it repeats a cell. Kept out of line, as the
// row loop's own values are better kept in registers.
[[gnu::noinline]] void DrawStrip(RowMaker& m, int end, int reach) {
  RowBuffer& row = m.row;
  const CharacterSet& set = *m.set;
  // A strip no wider than the reach holds every cell a cell of it must
  // not repeat, and its cells are looked up by their marks; a wider one (a
  // depth below "0") compares the cells.
  NewStripMark(m);
  const uint8_t mark = m.strip_mark;
  uint8_t* marks = m.strip_marks;
  if (end > reach) {
    auto repeats = [&](int x) { return !RepeatsNone(row, x, reach, row.characters[x], row.colours[x]); };
    if (!m.custom) DrawCells(m, row.characters, row.colours, end);
    for (int x = 0; x < end; ++x) {
      if (m.custom) {
        row.characters[x] = set.chars[x % set.count];
        row.colours[x] = static_cast<uint8_t>(PaletteDraw(m));
      }
      for (int redraw = 0; redraw < kRedraws && repeats(x); ++redraw) {
        if (m.custom) {
          row.colours[x] = static_cast<uint8_t>(PaletteDraw(m));
        } else {
          DrawCells(m, row.characters + x, row.colours + x, 1);
        }
      }
    }
    return;
  }
  if (m.custom) {
    for (int x = 0, i = 0; x < end; ++x) {
      const uint8_t character = set.chars[i];
      uint8_t colour = static_cast<uint8_t>(PaletteDraw(m));
      for (int redraw = 0; redraw < kRedraws && marks[CellIndex(character, colour)] == mark; ++redraw) {
        colour = static_cast<uint8_t>(PaletteDraw(m));
      }
      row.characters[x] = character;
      row.colours[x] = colour;
      marks[CellIndex(character, colour)] = mark;
      i = i + 1 == set.count ? 0 : i + 1;
    }
    return;
  }
  uint8_t* characters = row.characters;
  uint8_t* colours = row.colours;
  DrawCells(m, characters, colours, end);
  for (int x = 0; x < end; ++x) {
    int cell = CellIndex(characters[x], colours[x]);
    if (marks[cell] == mark) {
      for (int redraw = 0; redraw < kRedraws && marks[cell] == mark; ++redraw) {
        DrawCells(m, characters + x, colours + x, 1);
        cell = CellIndex(characters[x], colours[x]);
      }
    }
    marks[cell] = mark;
  }
}

// Makes the row's cells in RowBuffer from the depth line (depths indexed
// from 1, padded with blanks past the view width). Map column k stands at
// picture column S0 + k - 1 in every row, S0 being the run's starting
// separation, and every depth has one separation wherever it stands (the
// run's table, RowMaker::separations). The row starts with a random strip
// as wide as its first depth's separation (at least one cell: a first
// depth of S0 or more leaves one), copies at that separation carry the
// first depth up to column S0 - 1, and from there each column copies the
// cell S to its left; where S grows (the surface recedes, or for crossed
// eyes rises) the cell is fresh. A fresh cell, in the strip or further on,
// is drawn so that it repeats no cell within the largest separation of the
// depths 0 to 9 to its left, where the palette and set have cells enough.
// Kept out of line: in a function of its own the row loop keeps its values
// in registers, which it does not once inlined.
[[gnu::noinline]] void MakeRowCells(RowMaker& m, const char* depth) {
  RowBuffer& row = m.row;
  const int view_width = m.view_width;
  const int start = m.start_separation;
  const int16_t* separations = m.separations;
  auto separation_at = [separations](char c) { return separations[static_cast<unsigned char>(c)]; };
  const int strip = std::max<int>(separation_at(depth[1]), 1);
  DrawStrip(m, std::min(strip, view_width), m.reach);
  for (int x = strip; x < start && x < view_width; ++x) CopyColumn(row, x, strip);
  int x = std::max(strip, start);
  int k = x - start + 1;
  // S at the map column before k; the first map column compares nothing,
  // as if with itself.
  int separation = separation_at(depth[k > 1 ? k - 1 : 1]);
  for (; x < view_width; ++x, ++k) {
    const int next = separation_at(depth[k]);
    const int growth = next - separation;
    separation = next;
    // Where S stays or shrinks the cell is a copy, unless S reaches past
    // the row's start.
    if (growth > 0 || x < separation) {
      // A fresh cell where S grows, after as many draws as S grows by. A
      // separation reaching past the row's start (a depth below "0", or
      // for crossed eyes a high one near the start) has nothing to copy
      // either: a fresh cell after one draw.
      DrawFreshCell(m, x, growth > 0 ? growth : 1, m.reach);
    } else {
      CopyColumn(row, x, separation);
    }
  }
  m.separation = static_cast<int16_t>(separation);
}

// Blank cells in the palette's first colour, as a picture's rows start.
void ClearRow(RowMaker& m) {
  std::memset(m.row.characters, ' ', sizeof m.row.characters);
  std::memset(m.row.colours, m.palette->colours[0], sizeof m.row.colours);
}

// A frame after the first starts as the picture did: its first row finds
// blank cells and the starting separation, and when steady the random
// draws of the first frame come again.
void StartFrame(RowMaker& m) {
  ClearRow(m);
  m.separation = m.start_separation;
  if (m.steady) m.random->Rewind();
}

}  // namespace

void StartRowMaker(RowMaker& m) {
  m.start_separation = static_cast<int16_t>(StartSeparation(m.custom, m.set->count));
  m.separation = m.start_separation;
  // S = S0 - (depth - "0"), or for crossed eyes S0 + (depth - "0") up to
  // the view width less one, a blank being "0".
  const int start = m.start_separation;
  const int widest = m.view_width - 1;
  auto separation_of = [&](int code) {
    return m.cross_eyed ? std::min(start + (code - '0'), widest) : start - (code - '0');
  };
  for (int c = 0; c < 256; ++c) m.separations[c] = static_cast<int16_t>(separation_of(c == ' ' ? '0' : c));
  m.reach = static_cast<int16_t>(std::clamp(separation_of(m.cross_eyed ? '9' : '0'), 1, kMaxViewWidth));
  m.frame = 1;
  m.frame_rows = 0;
  m.several_frames = false;
  m.break_pending = false;
  m.random->Mark();
  ClearRow(m);
}

bool MakeRows(RowMaker& m, RowChunk& chunk, int rows) {
  // Depths are indexed from 1; past the line come blanks, enough for the
  // widest view.
  char depth[1 + kMaxLineLength + kMaxViewWidth + 1];
  const RowBuffer& row = m.row;
  int count = 0;
  ClearChunk(chunk);
  auto refuse = [&chunk](int frame, int frame_rows) {
    chunk.ended = true;
    chunk.refused_frame = frame;
    chunk.refused_rows = frame_rows;
  };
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
      // The last frame of several may be too tall: its rows were counted.
      if (m.several_frames && m.frame_rows > kMaxFrameRows) refuse(m.frame, m.frame_rows);
      chunk.ended = true;
      break;
    }
    int length = 0;
    const int status = DepthMapReadLine(m.input, depth + 1, length);
    if (status == 0 && IsFrameBreak(depth + 1, length)) {
      if (m.break_pending || m.frame_rows == 0) {
        refuse(m.break_pending ? m.frame + 1 : m.frame, 0);
        break;
      }
      if (m.several_frames && m.frame_rows > kMaxFrameRows) {
        refuse(m.frame, m.frame_rows);
        break;
      }
      m.break_pending = true;
      continue;
    }
    bool frame_start = false;
    if (m.break_pending) {
      // The first frame has no row limit while it is the only one.
      if (m.frame_rows > kMaxFrameRows) {
        refuse(m.frame, m.frame_rows);
        break;
      }
      m.several_frames = true;
      m.break_pending = false;
      ++m.frame;
      m.frame_rows = 0;
      frame_start = true;
      StartFrame(m);
    }
    // A frame of several with more rows than it may hold is counted to its
    // end, for the refusal to say how tall it is.
    if (++m.frame_rows > kMaxFrameRows && m.several_frames) continue;
    MadeRow& made = chunk.rows[count++];
    made.event = status == 0 ? kRowMade : kRowAfterReadError;
    made.frame_start = frame_start;
    if (status != 0) chunk.read_error = status;
    std::memset(depth + 1 + length, ' ', kMaxViewWidth);
    MakeRowCells(m, depth);
    std::memcpy(made.characters, row.characters, sizeof(made.characters));
    std::memcpy(made.colours, row.colours, sizeof(made.colours));
    // Whether a frame ends with this row: a break with more after it, or
    // the end of a map whose second frame has started. A read that fails
    // here is met again by the next line's.
    NextLine next = NextLine::kRow;
    made.frame_end = false;
    if (status == 0 && DepthMapLookAhead(m.input, next) == 0) {
      made.frame_end = next == NextLine::kBreakThenMore || (next != NextLine::kRow && m.several_frames);
    }
  }
  chunk.count = count;
  return chunk.ended;
}
