// Helpers of the depth-map tests: a scratch directory, converting bytes
// through the library, running the built zemta-map, and counting the
// raised parts of a map.
#pragma once

#include <string>
#include <vector>

#include "depthmap/depth_grid.h"
#include "depthmap/map_sizing.h"

// A fresh directory under the temporary directory, removed at exit.
const std::string& ScratchDirectory();

// The picture's map through the library, as one string per row; on
// failure an empty list and the reason in `error`.
std::vector<std::string> MapOfBytes(const std::string& bytes, const MapSizing& sizing, std::string* error = nullptr);

std::vector<std::string> GridRows(const DepthGrid& grid);

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the built zemta-map with the arguments (each quoted for the shell),
// its standard input from `input` (default /dev/null).
RunResult RunMap(const std::vector<std::string>& arguments, const std::string& input = "/dev/null");

// Groups of raised (non-zero) cells that touch, sides or corners.
struct Part {
  int left, right, top, bottom;
  int cells;
};
std::vector<Part> RaisedParts(const std::vector<std::string>& rows);
