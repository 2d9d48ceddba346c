// Replays the separation of a picture from its depth map and checks every
// column that must repeat the column S to its left, each row starting from
// the run's starting S.
#pragma once

#include <string>
#include <vector>

#include "support/ansi_viewer.h"

struct ReplayResult {
  int copies_checked = 0;
  int final_separation = 0;  // S at the end of the last row
  std::string failure;       // empty when every copied column matched
};

// `first_row` is the index of the first picture row in `picture` (after the
// fusion line when there is one); `separation` is the run's starting S;
// `message` is the custom message, or empty.
ReplayResult ReplaySeparation(const ViewedPicture& picture, int first_row, const std::vector<std::string>& depth_lines,
                              int view_width, int separation, const std::string& message = {});
