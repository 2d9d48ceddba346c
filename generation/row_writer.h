// The file side of a picture: every row's cells, each after its colour
// escape (and the bold change when the bright flag changes), go into the
// pending file line, which is written out whenever its byte count nears the
// save width and at the row end. A line split inside a row continues with
// cursor movements, so that a viewer draws the row where it belongs.
#pragma once

#include <cstdint>
#include <string>

#include "generation/ansi_writer.h"
#include "generation/row_queue.h"
#include "generation/settings.h"
#include "support/pc_colours.h"
#include "support/picture_geometry.h"

// The escape texts of the picture file, each without a terminating NUL.
struct EscapeTable {
  char colour[8][5];    // ESC "[3nm", by the PC colour mod 8
  char bold_on[4];      // ESC "[1m": the bright colours 8 to 15 from here on
  char reset[4];        // ESC "[0m": the dark colours 0 to 7
  char clear[4];        // ESC "[2J"
  char background[5];   // ESC "[40m": black
  char home[3];         // ESC "[H": the cursor to the top left, where a frame starts
  char erase_below[3];  // ESC "[J": blanks the screen from the cursor down
};

constexpr EscapeTable MakeEscapeTable() {
  EscapeTable t{};
  auto put = [](char* to, const char* text) {
    for (; *text != 0; ++text) *to++ = *text;
  };
  for (int c = 0; c < 8; ++c) {
    put(t.colour[c], "\x1b[3");
    t.colour[c][3] = static_cast<char>('0' + AnsiColour(c));
    t.colour[c][4] = 'm';
  }
  put(t.bold_on, "\x1b[1m");
  put(t.reset, "\x1b[0m");
  put(t.clear, "\x1b[2J");
  put(t.background, "\x1b[40m");
  put(t.home, "\x1b[H");
  put(t.erase_below, "\x1b[J");
  return t;
}

// The file's escapes, made when the program is compiled.
inline constexpr EscapeTable kEscapes = MakeEscapeTable();

// The text pending for the current output-file line is built in place in
// the output's buffer, right after the bytes written (BufferedEnd), so
// that writing it out is counting it as written. Here are its length and
// the byte count the split test reads (which may run one ahead of the
// length).
struct LineBuffer {
  int length;
  int16_t count;
};

// What the file writer keeps. It works on a thread of its own, so its state
// has cache lines of its own.
struct alignas(64) RowWriter {
  AnsiWriter output;  // set up by AnsiCreate; its buffer is not cleared
  LineBuffer line{};
  int split_at = 0;    // the split test's threshold: save width - 10
  int view_width = 0;  // 0..kMaxViewWidth
  bool bright = true;
  bool failed = false;  // a write failed: nothing more is written
  // What starts every frame after the first, after the cursor home: the
  // end of the picture's header line again, the colours of its header, and
  // the focusing marks' line when they are drawn. And the rows of the frame
  // being written and of the one before, which the screen shows below it
  // while it is shorter.
  char frame_header[kMaxViewWidth + 32];
  int frame_header_length = 0;
  bool frame_marks = false;  // the header holds the focusing marks' line
  int frame_rows = 0;
  int previous_frame_rows = 0;
  // The frame before went past the screen's last line, which moved it up:
  // the next frame blanks the screen before it is drawn.
  bool previous_frame_scrolled = false;
  bool row_split = false;  // the last row written took more than one file line
};

// Sets the writer up for a picture, before its header: the widths (the view
// width kept to 0..kMaxViewWidth), an empty pending line and a frame header
// without focusing marks.
void StartRowWriter(RowWriter& writer, int view_width, int save_width);

// The focusing marks' line (at most kMaxViewWidth characters) that every
// frame after the first draws again under its blank line.
void SetFrameMarks(RowWriter& writer, const std::string& marks);

// Writes the chunk's rows into the file. A row that starts a frame comes
// after the frame header; before it, and after the last row of the
// picture, a frame shorter than the one before blanks the rows below it.
// The last row of each frame of a map of several has no line end: the
// header of the next frame (or the file's end) follows on its line, so that
// a frame of 24 rows under the header line may fill the screen's 25 lines
// without moving it up. A frame that still goes past the last line (with the
// focusing marks, 80 columns wide, or its last row split into file lines)
// moves the screen up, and the frame after it starts by blanking the screen.
// The first write that fails is noted in the chunk, with where the console
// stands when its error box comes up (for a write after the chunk's last
// row: row `count`), and the writer writes nothing from then on. Returns
// whether the map has ended.
bool WriteRows(RowWriter& writer, RowChunk& chunk);
