// The stereogram generator: reads a depth map line by line and writes the
// ANSI picture, drawing its rows on the console as they are written.
#pragma once

#include <cstdint>
#include <string>

struct Program;

// One picture row; it keeps its contents between rows and between runs.
// Column x is characters[x] in palette colour colours[x] (0 to 15): the
// console draws the two arrays as they are. The row is made on a thread of
// its own while the program's thread writes, so it has cache lines to
// itself.
struct alignas(64) RowBuffer {
  uint8_t characters[80];
  uint8_t colours[80];
};

// The escape texts of the output file, each without a terminating NUL.
struct EscapeTable {
  char colour[8][5];  // ESC "[3nm", selected by colour mod 8
  char bold_on[4];    // ESC "[1m"
  char reset[4];      // ESC "[0m"
  char clear[4];      // ESC "[2J"
};

void FillEscapeTable(EscapeTable& table);

enum GenerateResult {
  kGenerateWritten = 0,  // the whole picture was written
  kGenerateFailed = 1,   // a file could not be opened, read or written
};

// Generates one picture from the depth map at `input_path` into
// `output_path` (an empty name means the standard input or output), with the
// program's settings, palette and character set. Outcomes are shown on the
// console; the result says whether the picture was written in full.
GenerateResult GenerateStereogram(Program& program, const std::string& input_path,
                                  const std::string& output_path);
