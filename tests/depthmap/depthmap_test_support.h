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

// A run of a built program within bounds: its address space limited to
// `memory_mb` (not in a sanitizer build, whose shadow memory needs far
// more), and killed when it is still running after `seconds`.
struct BoundedRun {
  int status = -1;  // the exit status; -1 when it ended by a signal
  int signal = 0;   // the signal that ended it (SIGKILL when it ran out of time)
  bool out_of_time = false;
  long peak_kb = 0;  // the largest resident size it reached
  std::string out, err;
};
BoundedRun RunBounded(const std::string& program, const std::vector<std::string>& arguments, size_t memory_mb,
                      int seconds);

// Whether the memory limit of RunBounded is applied in this build.
bool MemoryLimitApplies();

// Groups of raised (non-zero) cells that touch, sides or corners.
struct Part {
  int left, right, top, bottom;
  int cells;
};
std::vector<Part> RaisedParts(const std::vector<std::string>& rows);
