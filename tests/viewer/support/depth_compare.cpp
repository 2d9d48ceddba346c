// Maps compared cell by cell away from their depth edges.
#include "depth_compare.h"

#include <algorithm>
#include <cstdio>

// Splits map text into rows and scores how many of a map's flat cells a reveal gives at the same
// depth. MapRows makes the rows; CompareDepths walks them, counting cells and matches and noting
// the first four mismatches, which Describe appends to the totals. The map alone decides which
// cells count, so extra rows or columns in the reveal change nothing.
std::vector<std::string> MapRows(const std::string& text) {
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(start, end - start);
    if (!row.empty() && row.back() == '\r') row.pop_back();
    std::replace(row.begin(), row.end(), ' ', '0');
    rows.push_back(row);
    // Stepping over the LF keeps a final line end from adding an empty row.
    start = end + 1;
  }
  return rows;
}

std::string DepthAgreement::Describe() const {
  char text[80];
  std::snprintf(text, sizeof(text), "%d of %d cells (%.2f%%)", agreeing, cells, 100.0 * Share());
  return text + (differences.empty() ? std::string() : "; " + differences);
}

DepthAgreement CompareDepths(const std::vector<std::string>& map, const std::vector<std::string>& revealed, int carried,
                             int shift, int shallower) {
  DepthAgreement a;
  int listed = 0;
  for (size_t r = 0; r < map.size(); ++r) {
    const std::string& row = map[r];
    const int width = std::min(static_cast<int>(row.size()), carried);
    for (int c = 0; c < width; ++c) {
      bool edge = false;
      // Neighbours stop at the carried width. In 00011 columns 2 and 3 are edges, and 0, 1 and 4
      // count.
      for (int n = std::max(c - 1, 0); n <= std::min(c + 1, width - 1); ++n) edge |= row[n] != row[c];
      if (edge || row[c] - '0' >= shallower) continue;
      ++a.cells;
      const int at = c + shift;
      const char read =
          r < revealed.size() && at >= 0 && at < static_cast<int>(revealed[r].size()) ? revealed[r][at] : '?';
      if (read == row[c]) {
        ++a.agreeing;
      } else if (listed++ < 4) {
        a.differences += (a.differences.empty() ? "" : ", ") + std::string("row ") + std::to_string(r) + " column " +
                         std::to_string(c) + ": " + row[c] + " read as " + read;
      }
    }
  }
  return a;
}
