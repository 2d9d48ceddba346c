// The picture as UTF-8 text for modern terminals: one line per row and no
// cursor movement, so a terminal that holds its wrap after the last column
// shows the rows as the console did. Every line starts with its colours in
// full (bright foregrounds as 90-97, never bold; the background set
// explicitly, black included) and ends with ESC[0m; in between a cell's
// colours are written only where they change. Only glyphs and these colour
// sequences are written.
#pragma once

#include <cstdint>

#include "support/buffered_writer.h"

// Appends the cells of one row, `width` of them, from their colours in full
// to the ESC[0m after them, without a line end; nothing for a `width` of 0.
void TextWriteCells(BufferedWriter& out, const uint8_t* chars, const uint8_t* attrs, int width);

// Appends one row of `width` cells and its line end to the stream.
void TextWriteRow(BufferedWriter& out, const uint8_t* chars, const uint8_t* attrs, int width);

// The same cells in the console's own dialect, as a picture file holds
// them, for the replay to read back cell for cell: code page 437 codes, the
// colours in full first (ESC[0;...m: 1 for a bright foreground, 5 for
// blink, 30-37 and 40-47) and again wherever they change; no line end.
void ConsoleWriteCells(BufferedWriter& out, const uint8_t* chars, const uint8_t* attrs, int width);
