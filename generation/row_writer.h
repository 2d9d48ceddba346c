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
#include "generation/stereogram.h"

// The text pending for the current output-file line is built in place in
// the output's buffer, right after the bytes written (AnsiLineStart), so
// that writing it out is counting it as written. Here are its length and
// the byte count the split test reads (which may run one ahead of the
// length).
struct LineBuffer {
  int length;
  int16_t count;
};

// The start of a continuation file line: cursor up, then forward over the
// columns of this row written so far.
struct Continuation {
  char text[8];
  int length;
};

// What the file writer keeps. It works on a thread of its own, so its state
// has cache lines of its own.
struct alignas(64) RowWriter {
  AnsiWriter output;  // set up by AnsiCreate; its buffer is not cleared
  LineBuffer line{};
  int split_at = 0;                 // the split test's threshold: save width - 10
  int view_width = 0;               // 0..80
  char bright_escape[2][4]{};       // by the bright flag wanted: reset, bold on
  char column_bytes[8][8]{};        // by colour mod 8: its escape, room for the character
  Continuation continuation[81]{};  // by the columns written, 1 to 80
  bool bright = true;
  bool failed = false;  // a write failed: nothing more is written
};

// Sets the writer up for a picture, before its header: the escapes, widths
// (the view width kept to 0..80) and an empty pending line.
void StartRowWriter(RowWriter& writer, const EscapeTable& escapes, int view_width, int save_width);

// Writes the chunk's rows into the file. The first write that fails is
// noted in the chunk, with where the console stands when its error box
// comes up, and the writer writes nothing from then on. Returns whether the
// map has ended.
bool WriteRows(RowWriter& writer, RowChunk& chunk);
