// Separation replay and depth decoding over a viewed picture.
#include "support/replay.h"

#include <algorithm>

namespace {

int DepthCode(char c) { return c == ' ' ? '0' : static_cast<unsigned char>(c); }

// The depth line as the generator reads it: indexed from 1, blanks past
// its end.
std::string PaddedDepths(const std::string& line) { return " " + line.substr(0, 255) + std::string(80, ' '); }

// The separation a depth code gives.
int SeparationOf(int code, int start, int view_width, bool cross_eyed) {
  if (!cross_eyed) return start - (code - '0');
  return std::min(start + (code - '0'), view_width - 1);
}

// How many cells of a level stretch must repeat the cells one separation
// to their left before the stretch's period is read.
constexpr int kRepeatsRead = 3;

bool SameCell(const ViewedCell& a, const ViewedCell& b) { return a.colour == b.colour && a.character == b.character; }

// Where each cell of a row comes from, as the map says.
constexpr int kStripCell = -1;  // the random strip at the row's start
constexpr int kFreshCell = -2;  // fresh where S grows or reaches past the start
constexpr int kStaleCell = -3;  // a copy at a separation of 0 or below
struct RowPlan {
  std::vector<int> source;  // the column a cell repeats, or one of the above
  int final_separation = 0;
};

RowPlan PlanRow(const std::string& line, int view_width, int separation, bool cross_eyed) {
  RowPlan plan;
  plan.source.assign(static_cast<size_t>(view_width), kStripCell);
  const std::string depth = PaddedDepths(line);
  const int strip = std::max(SeparationOf(DepthCode(depth[1]), separation, view_width, cross_eyed), 1);
  // S at the map column before x, as the map gives it.
  int before = SeparationOf(DepthCode(depth[1]), separation, view_width, cross_eyed);
  int s = strip;
  for (int x = 0; x < view_width; ++x) {
    bool fresh = false;
    if (x >= separation) {
      // Map column k = x - S0 + 1; under the strip it still says where the
      // surface is.
      const int next = SeparationOf(DepthCode(depth[x - separation + 1]), separation, view_width, cross_eyed);
      fresh = next > before;
      before = next;
      if (x >= strip) s = next;
    }
    if (x < strip) continue;
    plan.source[x] = fresh || x < s ? kFreshCell : s < 1 ? kStaleCell : x - s;
  }
  plan.final_separation = s;
  return plan;
}

// The picture's row that map line `r` made, the map's first line being the
// picture's row `first_row`; null, with the failure said, past its end.
const std::vector<ViewedCell>* RowFor(const ViewedPicture& picture, int first_row, size_t r, std::string& failure) {
  const size_t row_index = static_cast<size_t>(first_row) + r;
  if (row_index >= picture.rows.size()) {
    failure = "picture has no row " + std::to_string(r);
    return nullptr;
  }
  return &picture.rows[row_index];
}

}  // namespace

ReplayResult ReplaySeparation(const ViewedPicture& picture, int first_row, const std::vector<std::string>& depth_lines,
                              int view_width, int separation, const std::string& message, bool cross_eyed) {
  ReplayResult result;
  for (size_t r = 0; r < depth_lines.size(); ++r) {
    const std::vector<ViewedCell>* picture_row = RowFor(picture, first_row, r, result.failure);
    if (picture_row == nullptr) return result;
    const auto& row = *picture_row;
    auto fail = [&](int x, const std::string& what) {
      result.failure = "row " + std::to_string(r) + " column " + std::to_string(x) + " " + what;
    };
    const RowPlan plan = PlanRow(depth_lines[r], view_width, separation, cross_eyed);
    result.final_separation = plan.final_separation;
    for (int x = 0; x < view_width; ++x) {
      if (row[x].colour < 0) {
        fail(x, "never drawn");
        return result;
      }
      const int source = plan.source[x];
      if (source == kStripCell && !message.empty() &&
          row[x].character != static_cast<unsigned char>(message[x % message.size()])) {
        fail(x, "is in the strip and not the message");
        return result;
      }
      if (source < 0) continue;
      ++result.copies_checked;
      if (!SameCell(row[x], row[source])) {
        fail(x, "does not repeat column " + std::to_string(source));
        return result;
      }
    }
  }
  return result;
}

std::vector<std::vector<int>> CellOrigins(const std::vector<std::string>& depth_lines, int view_width, int separation,
                                          bool cross_eyed) {
  std::vector<std::vector<int>> origins;
  int next_id = 0;
  for (const std::string& line : depth_lines) {
    const RowPlan plan = PlanRow(line, view_width, separation, cross_eyed);
    std::vector<int> ids(static_cast<size_t>(view_width));
    for (int x = 0; x < view_width; ++x) {
      const int source = plan.source[x];
      ids[x] = source == kStaleCell ? -1 : source < 0 ? next_id++ : ids[source];
    }
    origins.push_back(ids);
  }
  return origins;
}

DecodedDepths DecodeDepths(const ViewedPicture& picture, int first_row, const std::vector<std::string>& depth_lines,
                           int view_width, int separation, bool cross_eyed) {
  DecodedDepths result;
  for (size_t r = 0; r < depth_lines.size(); ++r) {
    const std::vector<ViewedCell>* picture_row = RowFor(picture, first_row, r, result.failure);
    if (picture_row == nullptr) return result;
    const auto& row = *picture_row;
    const std::string depth = PaddedDepths(depth_lines[r]);
    // The depth at each picture column: the first depth up to column S0.
    std::vector<int> at(static_cast<size_t>(view_width));
    for (int x = 0; x < view_width; ++x) at[x] = DepthCode(depth[x < separation ? 1 : x - separation + 1]) - '0';
    int begin = 0;  // where the level stretch holding x begins
    for (int x = 0; x < view_width; ++x) {
      if (x > 0 && at[x] != at[x - 1]) begin = x;
      const int d = at[x];
      if (d < 0 || d > 9) continue;
      const int s = SeparationOf(d + '0', separation, view_width, cross_eyed);
      if (s < 1 || x < begin + s + kRepeatsRead - 1) continue;
      // The smallest period of the stretch up to x.
      int found = 0;
      for (int t = 1; t <= x - begin && found == 0; ++t) {
        bool repeats = true;
        for (int y = begin + t; y <= x && repeats; ++y) repeats = SameCell(row[y], row[y - t]);
        if (repeats) found = t;
      }
      ++result.cells_decoded;
      if (d > 0) ++result.raised_cells;
      const int decoded = cross_eyed ? found - separation : separation - found;
      if (found == 0 || decoded != d) {
        result.failure = "row " + std::to_string(r) + " column " + std::to_string(x) + ": depth " + std::to_string(d) +
                         " in the map, " + (found == 0 ? std::string("no repeat") : std::to_string(decoded)) +
                         " in the picture";
        return result;
      }
    }
  }
  return result;
}
