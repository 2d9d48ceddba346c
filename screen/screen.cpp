// The 80x25 screen model: the editing operations on the grid.
#include "screen/screen.h"

#include <cstring>

#include "support/cp437.h"

namespace {

// Blanks screen row `row` (1..25) in the current colours.
void BlankRow(Screen& s, int row) {
  std::memset(ScreenRowChars(s, row), ' ', kScreenColumns);
  std::memset(ScreenRowAttrs(s, row), s.attribute, kScreenColumns);
}

// Cursor one row down; on the last row the screen scrolls instead.
void LineFeed(Screen& s) {
  if (s.row < kScreenRows) {
    ++s.row;
  } else {
    ScreenScroll(s);
  }
}

}  // namespace

void ScreenReset(Screen& s) {
  s.attribute = kDefaultAttribute;
  s.changes = 0;
  ScreenClear(s);
}

void ScreenScroll(Screen& s) {
  // The top row leaves; its storage comes back blank as the bottom row.
  s.top = s.top + 1 < kScreenRows ? s.top + 1 : 0;
  BlankRow(s, kScreenRows);
  ++s.changes;
}

void ScreenPut(Screen& s, uint8_t code) {
  switch (code) {
    case 7:  // the bell: the console sounds it, the screen keeps nothing
      return;
    case 8:
      if (s.column > 1) --s.column;
      return;
    case 13: s.column = 1; return;
    case 10: LineFeed(s); return;
    default: break;
  }
  ScreenRowChars(s, s.row)[s.column - 1] = code;
  ScreenRowAttrs(s, s.row)[s.column - 1] = s.attribute;
  ++s.changes;
  if (s.column < kScreenColumns) {
    ++s.column;
  } else {
    ScreenWrap(s);
  }
}

void ScreenWrap(Screen& s) {
  s.column = 1;
  LineFeed(s);
}

void ScreenClear(Screen& s) {
  s.top = 0;
  for (int r = 1; r <= kScreenRows; ++r) BlankRow(s, r);
  s.column = 1;
  s.row = 1;
  ++s.changes;
}

void ScreenMoveCursor(Screen& s, int column, int row) {
  s.column = column < 1 ? 1 : column > kScreenColumns ? kScreenColumns : column;
  s.row = row < 1 ? 1 : row > kScreenRows ? kScreenRows : row;
}

void ScreenClearToLineEnd(Screen& s) {
  int from = s.column - 1;
  std::memset(ScreenRowChars(s, s.row) + from, ' ', kScreenColumns - from);
  std::memset(ScreenRowAttrs(s, s.row) + from, s.attribute, kScreenColumns - from);
  ++s.changes;
}

std::string ScreenRowText(const Screen& s, int row) {
  int end = kScreenColumns;
  const uint8_t* cells = ScreenRowChars(s, row);
  while (end > 0 && (cells[end - 1] == ' ' || cells[end - 1] == 0 || cells[end - 1] == 255)) --end;
  std::string out;
  for (int c = 0; c < end; ++c) out += Cp437Glyph(cells[c]);
  return out;
}

std::string ScreenText(const Screen& s) {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) {
    out += ScreenRowText(s, r);
    out += '\n';
  }
  return out;
}

std::string ScreenAttributes(const Screen& s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(kScreenRows * (2 * kScreenColumns + 1));
  for (int r = 1; r <= kScreenRows; ++r) {
    const uint8_t* attributes = ScreenRowAttrs(s, r);
    for (int c = 0; c < kScreenColumns; ++c) {
      out += kHex[attributes[c] >> kBackgroundShift];  // background and blink
      out += kHex[AttributeForeground(attributes[c])];
    }
    out += '\n';
  }
  return out;
}

uint8_t ScreenAttributeAt(const Screen& s, int column, int row) { return ScreenRowAttrs(s, row)[column - 1]; }

uint8_t ScreenCharAt(const Screen& s, int column, int row) { return ScreenRowChars(s, row)[column - 1]; }
