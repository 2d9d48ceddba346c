// Depth-map test helpers.
#include "depthmap_test_support.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "depthmap/image_map.h"
#include "image_fixtures.h"

namespace {

struct Scratch {
  std::string path;
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp != nullptr && *tmp != '\0' ? std::string(tmp) : std::string("/tmp")) +
                       "/zemta-depthmap-XXXXXX";
    std::vector<char> buffer(base.begin(), base.end());
    buffer.push_back('\0');
    char* made = mkdtemp(buffer.data());
    path = made != nullptr ? made : "";
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

const std::string& ScratchDirectory() {
  static Scratch scratch;
  return scratch.path;
}

std::vector<std::string> GridRows(const DepthGrid& grid) {
  std::vector<std::string> rows;
  for (int r = 0; r < grid.rows; ++r) {
    std::string row;
    for (int c = 0; c < grid.columns; ++c) row += static_cast<char>('0' + grid.at(c, r));
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> MapOfBytes(const std::string& bytes, const MapSizing& sizing, std::string* error) {
  static int counter = 0;
  std::string path = ScratchDirectory() + "/picture" + std::to_string(counter++);
  WriteBytes(path, bytes);
  DepthGrid grid;
  std::string reason;
  bool ok = ImageFileToMap(path, sizing, grid, reason);
  std::filesystem::remove(path);
  if (error != nullptr) *error = reason;
  if (!ok) return {};
  return GridRows(grid);
}

RunResult RunMap(const std::vector<std::string>& arguments, const std::string& input) {
  static int counter = 0;
  std::string base = ScratchDirectory() + "/run" + std::to_string(counter++);
  std::string command = Quote(ZEMTA_MAP_BINARY);
  for (const auto& a : arguments) command += " " + Quote(a);
  command += " >" + Quote(base + ".out") + " 2>" + Quote(base + ".err") + " <" + Quote(input);
  RunResult result;
  int status = std::system(command.c_str());
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadBytes(base + ".out");
  result.err = ReadBytes(base + ".err");
  std::filesystem::remove(base + ".out");
  std::filesystem::remove(base + ".err");
  return result;
}

std::vector<Part> RaisedParts(const std::vector<std::string>& rows) {
  const int height = static_cast<int>(rows.size());
  const int width = height > 0 ? static_cast<int>(rows[0].size()) : 0;
  std::vector<std::vector<bool>> seen(static_cast<size_t>(height), std::vector<bool>(static_cast<size_t>(width)));
  std::vector<Part> parts;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (rows[y][x] == '0' || seen[y][x]) continue;
      Part part{x, x, y, y, 0};
      std::vector<std::pair<int, int>> stack{{x, y}};
      seen[y][x] = true;
      while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        stack.pop_back();
        ++part.cells;
        part.left = std::min(part.left, cx);
        part.right = std::max(part.right, cx);
        part.top = std::min(part.top, cy);
        part.bottom = std::max(part.bottom, cy);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = cx + dx, ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
            if (rows[ny][nx] == '0' || seen[ny][nx]) continue;
            seen[ny][nx] = true;
            stack.push_back({nx, ny});
          }
        }
      }
      parts.push_back(part);
    }
  }
  return parts;
}
