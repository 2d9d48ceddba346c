// The frame writer of the terminal console: the 80x25 screen model shown at
// the top-left of the terminal through ncurses.
//
// A frame copies the cells that changed since the last one into ncurses
// (each code page 437 code as its Unicode glyph, each attribute byte as a
// colour pair with bold and blink, see terminal_colours.h), and ncurses
// sends the terminal only what differs. Frames are rate-limited so that the
// speed of the program never depends on the terminal: during long work a
// frame at most every 30 ms, for prompts and boxes at most every 10 ms. A
// terminal too small for the screen shows one line that says so instead.
#pragma once

#include <cstdint>

#include "console/terminal_colours.h"
#include "screen/screen.h"

struct TerminalFrames {
  int fd;                            // the terminal, asked for its size after a resize
  TerminalCellColours colours[256];  // by attribute byte
  bool pending;                      // a frame was put off by the rate limit
  bool resize_pending;               // the terminal was resized since the last frame
  bool too_small;                    // the size notice stands in place of the screen
  bool front_valid;                  // front_* hold what the terminal shows
  const Screen* pending_screen;      // the screen of the frame put off
  uint64_t last_frame_us;
  uint64_t shown_changes;  // the screen's change count at the last frame
  int shown_column;
  int shown_row;
  uint8_t front_chars[kScreenRows][kScreenColumns];
  uint8_t front_attrs[kScreenRows][kScreenColumns];
};

// Sets up the colours the terminal can show (ncurses must be started) and
// a writer that has shown nothing yet.
void TerminalFramesStart(TerminalFrames& frames, int fd);

// Whether `screen` is to be shown now: false when it shows what was shown
// last, or when the last frame is too recent (then the frame is owed).
// `now` asks for a prompt's pace.
bool TerminalFrameDue(TerminalFrames& frames, const Screen& screen, bool now);

// Whether a frame put off is owed and may be shown at a prompt's pace.
bool TerminalFrameOwedNow(const TerminalFrames& frames);

// Shows the screen: the changed cells, the cursor where the model has it,
// one update of the terminal. False when the terminal took no output.
bool TerminalFrameWrite(TerminalFrames& frames, const Screen& screen);

// The terminal's screen is not what was shown (the shell's after a stop,
// say): the next frame draws everything anew.
void TerminalFramesRedrawAll(TerminalFrames& frames);
