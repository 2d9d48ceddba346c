// The 80x25 text screen as plain data: code page 437 characters, attribute
// bytes, a cursor and the current attribute. Writing, wrapping, scrolling and
// clearing happen here; nothing in this file knows about terminals or escape
// sequences.
#pragma once

#include <cstdint>
#include <string>

#include "support/pc_colours.h"

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

// Each cell has an attribute byte: its colours and blink (support/pc_colours.h).

// The rows are a ring: row 1 on the screen is stored at index `top`, row 2
// after it, wrapping round, so that a scroll moves no cells, it only blanks
// the old top row and makes it the bottom one. Read and write rows through
// ScreenRowChars and ScreenRowAttrs.
struct Screen {
  uint8_t chars[kScreenRows][kScreenColumns];
  uint8_t attrs[kScreenRows][kScreenColumns];
  int top;            // where row 1 is stored, 0..24
  int column;         // cursor, 1..80
  int row;            // cursor, 1..25
  uint8_t attribute;  // colours of every write, clear and scroll
  uint64_t changes;   // grows with every change, so a presenter can skip idle frames
};

// Where screen row `row` (1..25) is stored.
inline int ScreenRowIndex(const Screen& s, int row) {
  int index = s.top + row - 1;
  return index < kScreenRows ? index : index - kScreenRows;
}

// The 80 characters and the 80 attributes of screen row `row` (1..25).
inline uint8_t* ScreenRowChars(Screen& s, int row) { return s.chars[ScreenRowIndex(s, row)]; }
inline const uint8_t* ScreenRowChars(const Screen& s, int row) { return s.chars[ScreenRowIndex(s, row)]; }
inline uint8_t* ScreenRowAttrs(Screen& s, int row) { return s.attrs[ScreenRowIndex(s, row)]; }
inline const uint8_t* ScreenRowAttrs(const Screen& s, int row) { return s.attrs[ScreenRowIndex(s, row)]; }

// Blank screen in light grey on black, cursor at (1, 1).
void ScreenReset(Screen& screen);

// Writes one character at the cursor: 7 rings, 8 steps left, 13 goes to
// column 1, 10 goes down (scrolling on row 25); every other code is shown and
// the cursor moves right, wrapping past column 80 and scrolling past (80, 25).
void ScreenPut(Screen& screen, uint8_t code);

// Cursor to column 1 of the next row, scrolling on row 25.
void ScreenWrap(Screen& screen);

// Moves every row up one; the new bottom row is blank in the current colours.
// It costs the same whatever is on the screen: only the ring turns.
void ScreenScroll(Screen& screen);

// Every cell blank in the current colours, cursor to (1, 1).
void ScreenClear(Screen& screen);

// Cursor to (column, row), each clamped to the screen: 1..80 and 1..25.
void ScreenMoveCursor(Screen& screen, int column, int row);

// Blanks from the cursor to column 80; the cursor stays.
void ScreenClearToLineEnd(Screen& screen);

// The characters as UTF-8 text: 25 lines, trailing blanks removed, each
// ending in '\n'. Tests compare it with fixtures.
std::string ScreenText(const Screen& screen);

// One row's characters as UTF-8 (row 1..25), trailing blanks removed.
std::string ScreenRowText(const Screen& screen, int row);

// The attributes as 25 lines of 80 cells, each two hex digits
// (background-and-blink digit, foreground digit), each line ending in '\n'.
std::string ScreenAttributes(const Screen& screen);

// The attribute of the cell at (column, row).
uint8_t ScreenAttributeAt(const Screen& screen, int column, int row);

// The character code at (column, row).
uint8_t ScreenCharAt(const Screen& screen, int column, int row);
