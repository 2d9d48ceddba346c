// A model of a modern terminal, for checking what zemta-view writes: a grid
// of cells that grows downwards, the wrap held after the last column until
// the next glyph (as xterm, tmux and the other emulators in use do), CR, LF
// and the SGR colour sequences. Anything else a terminal would act on, a
// cursor movement, a title, a query, any control byte, is an error here: the
// viewer must write nothing but glyphs and colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TerminalCell {
  char32_t glyph = 0;   // 0 where nothing was written
  int foreground = -1;  // 0..15 as an ANSI colour index, -1 the terminal's default
  int background = -1;  // 0..7, -1 the default
  bool bold = false;
  bool blink = false;
};

struct TerminalModel {
  int columns = 80;
  std::vector<std::vector<TerminalCell>> rows;
  int row = 0, column = 0;
  bool wrap_pending = false;
  TerminalCell pen;   // the colours of the next glyph
  std::string error;  // the first thing a terminal should not have been sent
};

// Feeds UTF-8 text as a terminal receives it. A tty turns each "\n" into
// "\r\n" on the way (onlcr); `tty_line_ends` does the same here.
void TerminalFeed(TerminalModel& terminal, const std::string& text, bool tty_line_ends);

// A cell as the console's code page 437 character and attribute byte; the
// terminal's default colours stand for no console colour at all and give
// -1, as do bold (the console has no bold font) and a glyph code page 437
// has not.
int TerminalCellCharacter(const TerminalCell& cell);
int TerminalCellAttribute(const TerminalCell& cell);
