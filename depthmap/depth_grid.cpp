// From cell averages to depth levels and digits.
#include "depthmap/depth_grid.h"

#include <algorithm>
#include <cmath>

namespace {

uint8_t Level(double t, int levels) {
  double top = levels - 1;
  double level = std::floor(std::clamp(t, 0.0, 1.0) * top + 0.5);
  return static_cast<uint8_t>(level);
}

// Every row starts on the far plane: nothing is compared at its first
// column, and a row that began raised would leave the separation changed
// for all the rows after it.
void FarFirstColumn(DepthGrid& grid) {
  for (int r = 0; r < grid.rows; ++r) grid.depth[static_cast<size_t>(r) * grid.columns] = 0;
}

}  // namespace

DepthGrid LevelsFromPicture(int columns, int rows, const std::vector<double>& coverage,
                            const std::vector<double>& luminance, int levels, bool invert) {
  DepthGrid grid{columns, rows, std::vector<uint8_t>(coverage.size(), 0)};
  double low = 1.0, high = 0.0;
  for (size_t i = 0; i < coverage.size(); ++i) {
    if (coverage[i] <= 0.0) continue;
    low = std::min(low, luminance[i]);
    high = std::max(high, luminance[i]);
  }
  const bool stretch = high > low;
  for (size_t i = 0; i < coverage.size(); ++i) {
    if (coverage[i] <= 0.0) continue;
    double t = stretch ? (luminance[i] - low) / (high - low) : luminance[i];
    if (invert) t = 1.0 - t;
    grid.depth[i] = Level(t * coverage[i], levels);
  }
  FarFirstColumn(grid);
  return grid;
}

DepthGrid LevelsFromCoverage(int columns, int rows, const std::vector<double>& coverage, int levels, bool invert) {
  DepthGrid grid{columns, rows, std::vector<uint8_t>(coverage.size(), 0)};
  for (size_t i = 0; i < coverage.size(); ++i) {
    grid.depth[i] = Level(invert ? 1.0 - coverage[i] : coverage[i], levels);
  }
  FarFirstColumn(grid);
  return grid;
}

std::string DigitMapText(const DepthGrid& grid) {
  std::string text;
  text.reserve(static_cast<size_t>(grid.rows) * (grid.columns + 2));
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) text += static_cast<char>('0' + grid.at(c, r));
    text += "\r\n";
  }
  return text;
}
