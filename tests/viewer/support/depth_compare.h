// A depth map compared with the depth read back from its picture: cell by
// cell, on the cells the picture carries, away from a depth edge (a cell
// whose neighbours within one column all share its depth), the share that
// agrees. It needs nothing but the standard library, so any test can take
// depth_compare.cpp into its sources and check a picture by its reveal
// (zemta-view --reveal=map), which knows nothing of how it was made.
#pragma once

#include <string>
#include <vector>

// A map's lines, ended by CR LF or LF, blanks read as 0.
std::vector<std::string> MapRows(const std::string& text);

struct DepthAgreement {
  int cells = 0;            // the cells compared
  int agreeing = 0;         // of them, those the reveal has at the map's depth
  std::string differences;  // the first few that differ, as "row 3 column 7: 4 read as 2"
  double Share() const { return cells > 0 ? static_cast<double>(agreeing) / cells : 0.0; }
  // "1270 of 1272 cells (99.84%)", and the first differences.
  std::string Describe() const;
};

// Compares `map` with `revealed`, whose column `shift` + c holds the map's
// column c. Only the map's first `carried` columns count: those the picture
// has room for, and only depths below `shallower`. A row or a column the
// reveal lacks disagrees.
DepthAgreement CompareDepths(const std::vector<std::string>& map, const std::vector<std::string>& revealed, int carried,
                             int shift = 0, int shallower = 10);
