// The file side of a picture: every row's cells, each after its colour
// escape (and the bold change when the bright flag changes), go into the
// pending file line, which is written out whenever its byte count nears the
// save width and at the row end. A line split inside a row continues with
// cursor movements, so that a viewer draws the row where it belongs.
#pragma once

#include <cstdint>

#include "generation/ansi_writer.h"
#include "generation/row_queue.h"
#include "generation/settings.h"
#include "support/pc_colours.h"
#include "support/picture_geometry.h"

// The escape texts of the picture file, each without a terminating NUL.
struct EscapeTable {
  char colour[8][5];   // ESC "[3nm", by the PC colour mod 8
  char bold_on[4];     // ESC "[1m": the bright colours 8 to 15 from here on
  char reset[4];       // ESC "[0m": the dark colours 0 to 7
  char clear[4];       // ESC "[2J"
  char background[5];  // ESC "[40m": black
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
};

// Sets the writer up for a picture, before its header: the widths (the view
// width kept to 0..kMaxViewWidth) and an empty pending line.
void StartRowWriter(RowWriter& writer, int view_width, int save_width);

// Writes the chunk's rows into the file. The first write that fails is
// noted in the chunk, with where the console stands when its error box
// comes up, and the writer writes nothing from then on. Returns whether the
// map has ended.
bool WriteRows(RowWriter& writer, RowChunk& chunk);
