// Console operations over the screen model and a backend.
#include "console/console.h"

#include <cstdlib>
#include <cstring>

volatile std::sig_atomic_t g_console_break = kConsoleBreakNone;

namespace {

void ExitProgram(int status) { std::exit(status); }

// Writes one character at the cursor, presenting now and then during long
// output. The bell goes through PutChar, which also sounds it.
void ConsoleWrite(Console& c, uint8_t character) {
  if (*c.break_flag) ConsoleCheckBreak(c);
  ScreenPut(c.screen, character);
  if (++c.writes >= 512) {
    c.writes = 0;
    c.backend->Present(c.screen, false);
  }
}

}  // namespace

void ConsoleInit(Console& c, ConsoleBackend* backend) {
  ScreenReset(c.screen);
  c.backend = backend;
  c.pending_scan = -1;
  c.break_flag = &g_console_break;
  c.stop = ExitProgram;
  c.hold_break = false;
  c.writes = 0;
  c.held_notices.clear();
}

void ConsoleCheckBreak(Console& c) {
  if (!*c.break_flag || c.hold_break) return;
  int request = *c.break_flag;
  // Cleared first, so that writing the "^C" below does not come back here.
  *c.break_flag = kConsoleBreakNone;
  if (ConsoleBreakEnds(request)) {
    // A terminating signal: the shutdown restores the terminal, no "^C".
    c.stop(request);
    return;
  }
  c.backend->DropKeys();
  c.pending_scan = -1;
  ScreenPut(c.screen, '^');
  ScreenPut(c.screen, 'C');
  ScreenPut(c.screen, 13);
  ScreenPut(c.screen, 10);
  c.backend->Present(c.screen, true);
  c.stop(kCtrlBreakStatus);
}

void MoveCursor(Console& c, int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  c.screen.column = column;
  c.screen.row = row;
}

int CursorRow(const Console& c) { return c.screen.row; }

void SetBackground(Console& c, int colour) {
  const uint8_t a = c.screen.attribute;
  c.screen.attribute = MakeAttribute(AttributeForeground(a), colour, AttributeBlinks(a));
}

uint8_t CurrentAttribute(const Console& c) { return c.screen.attribute; }

void ClearScreen(Console& c) {
  ConsoleCheckBreak(c);
  ScreenClear(c.screen);
}

void ClearToLineEnd(Console& c) {
  ConsoleCheckBreak(c);
  ScreenClearToLineEnd(c.screen);
}

void PutChar(Console& c, uint8_t character, int width) {
  for (int i = 1; i < width; ++i) ConsoleWrite(c, ' ');
  ConsoleCheckBreak(c);
  if (character == 7) {
    ScreenPut(c.screen, 7);
    c.backend->Present(c.screen, true);
    c.backend->Bell();
    return;
  }
  ConsoleWrite(c, character);
}

void PutText(Console& c, const std::string& text) {
  for (unsigned char ch : text) PutChar(c, ch);
}

void NewLine(Console& c) {
  ConsoleWrite(c, 13);
  ConsoleWrite(c, 10);
}

uint8_t WaitKey(Console& c) {
  ConsoleCheckBreak(c);
  if (c.pending_scan >= 0) {
    uint8_t scan = static_cast<uint8_t>(c.pending_scan);
    c.pending_scan = -1;
    return scan;
  }
  Key key = c.backend->WaitForKey(c.screen);
  ConsoleCheckBreak(c);
  if (key.code == 0) c.pending_scan = key.scan;
  return key.code;
}

int GetTextMode(Console& c) { return c.backend->GetMode(); }

void SetTextMode(Console& c, int mode) {
  c.backend->SetMode(mode);
  c.screen.attribute = kDefaultAttribute;
  ScreenClear(c.screen);
}

// The cells go in runs that end at column 80, each run in two copies.
// Ctrl-Break is looked at once, as the cells start.
void ConsoleWriteCells(Console& c, const uint8_t* characters, const uint8_t* attributes, int count) {
  if (count <= 0) return;
  ConsoleCheckBreak(c);
  Screen& s = c.screen;
  c.writes += static_cast<uint32_t>(count);
  while (count > 0) {
    const int room = kScreenColumns - s.column + 1;
    const int run = count < room ? count : room;
    std::memcpy(ScreenRowChars(s, s.row) + s.column - 1, characters, static_cast<size_t>(run));
    std::memcpy(ScreenRowAttrs(s, s.row) + s.column - 1, attributes, static_cast<size_t>(run));
    // A scroll blanks the new bottom row in the last cell's colours.
    s.attribute = attributes[run - 1];
    s.changes += static_cast<uint64_t>(run);
    if (run < room) {
      s.column += run;
    } else {
      ScreenWrap(s);
    }
    characters += run;
    attributes += run;
    count -= run;
  }
  if (c.writes >= 512) {
    c.writes = 0;
    c.backend->Present(c.screen, false);
  }
}

void ConsoleShow(Console& c) { c.backend->Present(c.screen, true); }
