// The frame writer: the screen model into ncurses, rate-limited.
#include "console/terminal_frames.h"

#include <curses.h>
#include <sys/ioctl.h>

#include <cstring>

#include "console/monotonic_clock.h"
#include "console/terminal_signals.h"
#include "support/cp437.h"

namespace {

constexpr uint64_t kFrameGapUs = 30000;   // long work: about 33 frames a second
constexpr uint64_t kPromptGapUs = 10000;  // boxes and prompts: seen at once
constexpr const char* kSizeNotice = "Please make this terminal at least 80 columns by 25 rows.";

// The colour numbers of terminal_colours.h are curses' own.
static_assert(COLOR_BLACK == 0 && COLOR_RED == 1 && COLOR_GREEN == 2 && COLOR_YELLOW == 3 && COLOR_BLUE == 4 &&
              COLOR_MAGENTA == 5 && COLOR_CYAN == 6 && COLOR_WHITE == 7);

attr_t CellAttributes(const TerminalCellColours& cell) {
  attr_t attrs = cell.blink ? A_BLINK : A_NORMAL;
  if (cell.bold) attrs |= A_BOLD;
  if (cell.reverse) attrs |= A_REVERSE;
  return attrs;
}

void TakeResize(TerminalFrames& f) {
  if (TerminalSignalsTakeResize()) f.resize_pending = true;
  if (!f.resize_pending) return;
  f.resize_pending = false;
  winsize size;
  if (ioctl(f.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  erase();
  clearok(curscr, TRUE);
  f.front_valid = false;
}

void DrawCells(TerminalFrames& f, const Screen& screen) {
  if (!f.front_valid) erase();
  for (int r = 0; r < kScreenRows; ++r) {
    const uint8_t* chars = ScreenRowChars(screen, r + 1);
    const uint8_t* attrs = ScreenRowAttrs(screen, r + 1);
    if (f.front_valid && std::memcmp(f.front_chars[r], chars, kScreenColumns) == 0 &&
        std::memcmp(f.front_attrs[r], attrs, kScreenColumns) == 0) {
      continue;
    }
    for (int c = 0; c < kScreenColumns; ++c) {
      uint8_t code = chars[c];
      uint8_t attribute = attrs[c];
      if (f.front_valid && f.front_chars[r][c] == code && f.front_attrs[r][c] == attribute) continue;
      wchar_t glyph[2] = {static_cast<wchar_t>(Cp437CodePoint(code)), 0};
      const TerminalCellColours& colours = f.colours[attribute];
      cchar_t cell;
      setcchar(&cell, glyph, CellAttributes(colours), colours.pair, nullptr);
      mvwadd_wch(stdscr, r, c, &cell);
      f.front_chars[r][c] = code;
      f.front_attrs[r][c] = attribute;
    }
  }
  f.front_valid = true;
  curs_set(1);
  wmove(stdscr, screen.row - 1, screen.column - 1);
  wnoutrefresh(stdscr);
}

// The terminal is too small for the 80x25 screen: one line says so until a
// resize makes room; then everything is drawn again.
void DrawSizeNotice(TerminalFrames& f) {
  erase();
  attrset(A_NORMAL);
  mvwaddnstr(stdscr, 0, 0, kSizeNotice, getmaxx(stdscr));
  curs_set(0);
  f.front_valid = false;
  wnoutrefresh(stdscr);
}

}  // namespace

// Each pair is defined once, the first time an attribute uses it, in the
// order of the attributes.
void TerminalFramesStart(TerminalFrames& f, int fd) {
  f.fd = fd;
  const bool colour = has_colors() && start_color() == OK;
  const TerminalColourMode mode = ChooseTerminalColourMode(colour, COLORS, COLOR_PAIRS);
  bool defined[kMostTerminalColourPairs + 1] = {};
  for (int a = 0; a < 256; ++a) {
    const TerminalCellColours cell = TerminalColoursOf(mode, static_cast<uint8_t>(a));
    if (cell.pair > 0 && !defined[cell.pair]) {
      init_pair(cell.pair, cell.foreground, cell.background);
      defined[cell.pair] = true;
    }
    f.colours[a] = cell;
  }
  f.pending = false;
  f.resize_pending = false;
  f.too_small = false;
  f.front_valid = false;
  f.pending_screen = nullptr;
  f.last_frame_us = 0;
  f.shown_changes = ~0ull;
  f.shown_column = 0;
  f.shown_row = 0;
}

bool TerminalFrameDue(TerminalFrames& f, const Screen& screen, bool now) {
  f.pending_screen = &screen;
  if (TerminalSignalsTakeResize()) f.resize_pending = true;
  if (!f.resize_pending && !f.pending && screen.changes == f.shown_changes && screen.column == f.shown_column &&
      screen.row == f.shown_row) {
    return false;
  }
  if (MonotonicMicroseconds() - f.last_frame_us < (now ? kPromptGapUs : kFrameGapUs)) {
    f.pending = true;
    return false;
  }
  return true;
}

bool TerminalFrameOwedNow(const TerminalFrames& f) {
  return f.pending && f.pending_screen != nullptr && MonotonicMicroseconds() - f.last_frame_us >= kPromptGapUs;
}

bool TerminalFrameWrite(TerminalFrames& f, const Screen& screen) {
  // Frames are spaced from start to start, so a slow terminal does not
  // bring the frame rate below the gap's.
  f.last_frame_us = MonotonicMicroseconds();
  TakeResize(f);
  f.too_small = getmaxy(stdscr) < kScreenRows || getmaxx(stdscr) < kScreenColumns;
  if (f.too_small) {
    DrawSizeNotice(f);
  } else {
    DrawCells(f, screen);
  }
  bool written = doupdate() != ERR;
  f.pending = false;
  f.shown_changes = screen.changes;
  f.shown_column = screen.column;
  f.shown_row = screen.row;
  return written;
}

void TerminalFramesRedrawAll(TerminalFrames& f) {
  clearok(curscr, TRUE);
  f.front_valid = false;
}
