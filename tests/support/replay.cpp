// Separation replay over a viewed picture.
#include "support/replay.h"

ReplayResult ReplaySeparation(const ViewedPicture& picture, int first_row, const std::vector<std::string>& depth_lines,
                              int view_width, int separation, const std::string& message) {
  ReplayResult result;
  int s = separation;
  for (size_t r = 0; r < depth_lines.size(); ++r) {
    s = separation;  // every row starts from the run's starting S
    size_t row_index = static_cast<size_t>(first_row) + r;
    if (row_index >= picture.rows.size()) {
      result.failure = "picture has no row " + std::to_string(r);
      return result;
    }
    const auto& row = picture.rows[row_index];
    std::string depth = " " + depth_lines[r].substr(0, 255) + std::string(80, ' ');
    int k = 1;
    int walk = 0;
    for (int x = 0; x < view_width; ++x) {
      if (row[x].colour < 0) {
        result.failure = "row " + std::to_string(r) + " column " + std::to_string(x) + " never drawn";
        return result;
      }
      if (x < s) {
        if (!message.empty()) {
          if (row[x].character != static_cast<unsigned char>(message[walk % message.size()])) {
            result.failure = "row " + std::to_string(r) + " strip column " + std::to_string(x) + " is not the message";
            return result;
          }
          ++walk;
        }
        continue;
      }
      if (depth[k] == ' ') depth[k] = '0';
      int d = k > 1 ? static_cast<unsigned char>(depth[k - 1]) - static_cast<unsigned char>(depth[k]) : 0;
      s += d;
      ++k;
      if (d > 0 || s < 1) continue;  // fresh random column
      ++result.copies_checked;
      const ViewedCell& here = row[x];
      const ViewedCell& source = row[x - s];
      if (here.colour != source.colour || here.character != source.character) {
        result.failure = "row " + std::to_string(r) + " column " + std::to_string(x) + " does not repeat column " +
                         std::to_string(x - s);
        return result;
      }
    }
  }
  result.final_separation = s;
  return result;
}
