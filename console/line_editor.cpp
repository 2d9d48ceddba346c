// The one-line text field of the settings menu. A field shows its text from
// a fixed screen position; keys move the cursor, insert and delete, Esc
// clears and Enter ends. Every key redraws only the cells its change touches.
//
// A text that does not fit between the field start and column 80 (an input
// name of more than 53 characters, given on the command line, in the field
// at column 27) is shown through a window that scrolls along the field's
// row, so the field never wraps onto the rows below and every character of
// the text stays reachable with the cursor keys.
#include "console/line_editor.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint8_t kEnter = 13;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEscape = 27;
constexpr size_t kTextRoom = 255;

struct Field {
  int column;
  int row;
  int limit;
  std::string text;
  int position;  // 1-based index of the character under the cursor; length + 1 after the end
  int width;     // cells from the field start to the edge of the screen
  int cells;     // cells the scrolling window may write
  int first;     // 0-based index of the first character shown when the window scrolls
};

int Length(const Field& f) { return static_cast<int>(f.text.size()); }

// The text may hold any byte (a name given on the command line): each is
// shown as its glyph in the current colours and none acts as a control.
void PutGlyphs(Console& c, const std::string& text) {
  if (text.empty()) return;
  std::string attributes(text.size(), static_cast<char>(CurrentAttribute(c)));
  ConsoleWriteCells(c, reinterpret_cast<const uint8_t*>(text.data()),
                    reinterpret_cast<const uint8_t*>(attributes.data()), static_cast<int>(text.size()));
}

// The text and the cursor after it stay on the field's row while
// column + length <= 80; past that the field scrolls.
bool Scrolling(const Field& f) { return Length(f) >= f.width; }

void PutCursor(Console& c, const Field& f) { MoveCursor(c, f.column + f.position - 1 - f.first, f.row); }

// Keeps the cursor inside the window and the window as full as it can be:
// the cursor's cell is the last one on the right, and no blank is left past
// the end of the text while there is hidden text on the left.
void ScrollWindow(Field& f) {
  if (!Scrolling(f)) {
    f.first = 0;
    return;
  }
  int index = f.position - 1;
  if (index < f.first) f.first = index;
  if (index > f.first + f.cells - 1) f.first = index - f.cells + 1;
  f.first = std::clamp(f.first, 0, Length(f) + 1 - f.cells);
}

// Redraws the whole window: the visible part of the text, then blanks to the
// edge of the window, then the cursor. Writing the last cell of a row wraps
// the screen's cursor, which PutCursor moves back at once.
void DrawWindow(Console& c, Field& f) {
  ScrollWindow(f);
  MoveCursor(c, f.column, f.row);
  std::string cells;
  for (int cell = 0; cell < f.cells; ++cell) {
    int index = f.first + cell;
    cells += index < Length(f) ? f.text[static_cast<size_t>(index)] : ' ';
  }
  PutGlyphs(c, cells);
  PutCursor(c, f);
}

void Home(Console& c, Field& f) {
  f.position = 1;
  if (Scrolling(f)) {
    DrawWindow(c, f);
  } else {
    MoveCursor(c, f.column, f.row);
  }
}

void End(Console& c, Field& f) {
  f.position = Length(f) + 1;
  if (Scrolling(f)) {
    DrawWindow(c, f);
  } else {
    MoveCursor(c, f.column + Length(f), f.row);
  }
}

// Moves the cursor by one cell; `step` is -1 or +1.
void Step(Console& c, Field& f, int step) {
  f.position += step;
  int first = f.first;
  ScrollWindow(f);
  if (f.first != first) {
    DrawWindow(c, f);
  } else {
    PutCursor(c, f);
  }
}

void Delete(Console& c, Field& f) {
  bool was_scrolling = Scrolling(f);
  f.text.erase(static_cast<size_t>(f.position - 1), 1);
  if (was_scrolling) {
    DrawWindow(c, f);
    return;
  }
  PutGlyphs(c, f.text.substr(static_cast<size_t>(f.position - 1)));
  PutChar(c, ' ');
  PutCursor(c, f);
}

void Backspace(Console& c, Field& f) {
  bool was_scrolling = Scrolling(f);
  f.text.erase(static_cast<size_t>(f.position - 2), 1);
  --f.position;
  if (was_scrolling) {
    DrawWindow(c, f);
    return;
  }
  PutChar(c, kBackspace);
  PutGlyphs(c, f.text.substr(static_cast<size_t>(f.position - 1)));
  PutChar(c, ' ');
  PutCursor(c, f);
}

void Insert(Console& c, Field& f, uint8_t code) {
  f.text.insert(static_cast<size_t>(f.position - 1), 1, static_cast<char>(code));
  ++f.position;
  if (Scrolling(f)) {
    DrawWindow(c, f);
    return;
  }
  PutChar(c, code);
  if (f.position <= Length(f)) {
    PutGlyphs(c, f.text.substr(static_cast<size_t>(f.position - 1)));
    PutCursor(c, f);
  }
}

void Clear(Console& c, Field& f) {
  int old_length = Length(f);
  bool was_scrolling = Scrolling(f);
  f.text.clear();
  f.position = 1;
  f.first = 0;
  MoveCursor(c, f.column, f.row);
  PutText(c, std::string(static_cast<size_t>(was_scrolling ? f.cells : old_length), ' '));
  MoveCursor(c, f.column, f.row);
}

void ExtendedKey(Console& c, Field& f, uint8_t scan) {
  switch (scan) {
    case kScanHome: Home(c, f); break;
    case kScanEnd: End(c, f); break;
    case kScanLeft:
      if (Length(f) > 0 && f.position > 1) Step(c, f, -1);
      break;
    case kScanRight:
      if (Length(f) > 0 && f.position <= Length(f)) Step(c, f, +1);
      break;
    case kScanDelete:
      if (Length(f) > 0 && f.position <= Length(f)) Delete(c, f);
      break;
    default: break;  // every other key without a character does nothing
  }
}

// Whether a field takes a character key.
bool Takes(FieldKeys keys, uint8_t code) {
  if (code >= 32 && code <= 126) return true;
  return keys == FieldKeys::kLetters && code >= 128;
}

}  // namespace

std::string EditLine(Console& c, int column, int row, int limit, const std::string& initial, FieldKeys keys) {
  Field f{column, row, limit, initial.substr(0, kTextRoom), 0, 0, 0, 0};
  f.position = Length(f) + 1;
  f.width = std::max(1, kScreenColumns + 1 - column);
  // On the bottom row the window leaves column 80 alone: writing there would
  // scroll the screen.
  f.cells = std::max(1, f.width - (row == kScreenRows ? 1 : 0));

  if (Scrolling(f)) {
    DrawWindow(c, f);
  } else {
    MoveCursor(c, column, row);
    PutGlyphs(c, f.text);
  }

  for (;;) {
    uint8_t code = WaitKey(c);
    if (code == kEnter) return f.text;
    if (code == 0) {
      ExtendedKey(c, f, WaitKey(c));
    } else if (code == kBackspace) {
      if (Length(f) > 0 && f.position > 1) Backspace(c, f);
    } else if (code == kEscape) {
      if (Length(f) > 0) Clear(c, f);
    } else if (Takes(keys, code)) {
      if (Length(f) < f.limit && Length(f) < static_cast<int>(kTextRoom)) Insert(c, f, code);
    }
  }
}
