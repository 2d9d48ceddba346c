// The picture as a PNG drawn by libansilove: the replayed cells are handed
// to its binary loader as character and attribute pairs, 80 cells to a row,
// so it draws exactly the console's cells (8x16 pixels each in the IBM VGA
// font and colours, 80 cells a row for a console picture) and none of its own cursor handling applies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Taller pictures are refused: their image would take gigabytes.
constexpr uint64_t kPngMaxRows = 16384;

struct PngCells {
  std::vector<uint8_t> pairs;  // character, attribute, ... `columns` pairs a row
  int columns;                 // the picture's width, set by its first row
  uint64_t rows;               // rows of the picture, kept or not
};

// Keeps one row (every row of a picture has the same width).
void PngAddRow(PngCells& cells, const uint8_t* chars, const uint8_t* attrs, int width);

// The PNG file's bytes, or false and the reason.
bool PngEncode(const PngCells& cells, std::string* png, std::string* error);
