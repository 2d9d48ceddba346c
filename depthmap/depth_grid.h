// A map as depth levels, and its text: one line of digits per row, CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DepthGrid {
  int columns = 0;
  int rows = 0;
  std::vector<uint8_t> depth;  // row by row, 0..levels-1

  uint8_t at(int column, int row) const { return depth[static_cast<size_t>(row) * columns + column]; }
};

// A picture's cells to levels 0..levels-1. The luminance of the covered
// cells is stretched over the levels (the darkest far, the brightest near;
// reversed with `invert`); a picture of one flat grey keeps its own
// brightness instead, black far and white near. A cell is raised in
// proportion to how much of it is covered, so transparent parts are far.
DepthGrid LevelsFromPicture(int columns, int rows, const std::vector<double>& coverage,
                            const std::vector<double>& luminance, int levels, bool invert);

// Coverage 0..1 (of letters) straight to levels: 1 is the nearest level.
DepthGrid LevelsFromCoverage(int columns, int rows, const std::vector<double>& coverage, int levels, bool invert);

// The digits, each line ended by CR LF.
std::string DigitMapText(const DepthGrid& grid);
