// A depth map compared with the depth read back from its picture: cell by
// cell, on the cells the picture carries, away from a depth edge (a cell
// whose neighbours within one column all share its depth), the share that
// agrees. It needs nothing but the standard library, so any test can take
// depth_compare.cpp into its sources and check a picture by its reveal
// (zemta-view --reveal=map), which knows nothing of how it was made.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

// The share of the cells away from a depth edge that a picture's reveal
// must give at the map's depth.
constexpr double kLeastShare = 0.98;

// A map of `rows` lines of `columns` depths, depth(row, column) each, its
// lines ended by CR LF.
template <typename Depth>
std::string MakeMap(int rows, int columns, Depth depth) {
  std::string map;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) map += static_cast<char>('0' + depth(r, c));
    map += "\r\n";
  }
  return map;
}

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

// Agreements added up over several pictures, with the least share one of
// them had.
struct AgreementTally {
  int cells = 0;
  int agreeing = 0;
  double least = 1.0;
  void Add(const DepthAgreement& a) {
    cells += a.cells;
    agreeing += a.agreeing;
    least = std::min(least, a.Share());
  }
  double Share() const { return cells > 0 ? static_cast<double>(agreeing) / cells : 0.0; }
};

// Compares `map` with `revealed`, whose column `shift` + c holds the map's
// column c. Only the map's first `carried` columns count: those the picture
// has room for, and only depths below `shallower`. A row or a column the
// reveal lacks disagrees.
DepthAgreement CompareDepths(const std::vector<std::string>& map, const std::vector<std::string>& revealed, int carried,
                             int shift = 0, int shallower = 10);
