// Depth-map test helpers.
#include "depthmap_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "depthmap/image_map.h"
#include "image_fixtures.h"

namespace {

// Feeds picture bytes to the library or runs programs as child processes, then hands back digit
// rows, exit status and captured output for tests to compare. Files go through one scratch
// directory, created at the first request and removed with its contents at exit. Each helper that
// writes there numbers its files from its own static counter, so names differ from call to call.
// Output files are read back only once the child has ended, then deleted.
struct Scratch {
  std::string path;
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base =
        (tmp != nullptr && *tmp != '\0' ? std::string(tmp) : std::string("/tmp")) + "/zemta-depthmap-XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated copy.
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
      // A single quote cannot be escaped inside single quotes, so this closes the string, adds an
      // escaped quote and reopens it: it's becomes 'it'\''s'.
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
    // One character per cell, so depth 3 becomes '3'; only depths 0 to 9 give digits.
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
  // This is the shell's own exit status; -1 stands for a shell that did not exit normally or could
  // not be started.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadBytes(base + ".out");
  result.err = ReadBytes(base + ".err");
  std::filesystem::remove(base + ".out");
  std::filesystem::remove(base + ".err");
  return result;
}

bool MemoryLimitApplies() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;
#else
  return true;
#endif
}

BoundedRun RunBounded(const std::string& program, const std::vector<std::string>& arguments, size_t memory_mb,
                      int seconds) {
  static int counter = 0;
  // Built before the fork, so parent and child agree on the file names.
  const std::string base = ScratchDirectory() + "/bounded" + std::to_string(counter++);
  BoundedRun run;
  pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    // Its own session: no terminal, as in a script.
    setsid();
    if (MemoryLimitApplies()) {
      struct rlimit limit;
      // Megabytes to bytes: 64 becomes 67108864. The limit is set in the child alone and carries
      // over execv.
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(memory_mb) << 20;
      setrlimit(RLIMIT_AS, &limit);
    }
    int in = open("/dev/null", O_RDONLY);
    int out = open((base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit skips static destructors, which would otherwise delete
    // the scratch directory the parent still uses.
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  struct rusage usage {};
  for (;;) {
    // Returns 0 while the child is running. Polling before the deadline check means a child that
    // has already ended is not reported as out of time.
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0) return run;
    if (std::chrono::steady_clock::now() > deadline) {
      run.out_of_time = true;
      kill(pid, SIGKILL);
      // A blocking wait reaps the killed child and fills in the status and usage read below.
      wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
  }
  run.peak_kb = usage.ru_maxrss;
  run.out = ReadBytes(base + ".out");
  run.err = ReadBytes(base + ".err");
  std::filesystem::remove(base + ".out");
  std::filesystem::remove(base + ".err");
  return run;
}

// Flood fill with an explicit stack. Rows "0110" and "0001" give one part, joined at a corner:
// left 1, right 3, top 0, bottom 1, 3 cells. The first row sets the width, so no row may be
// shorter.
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
      // Cells are marked when pushed, not when popped, so none is stacked or counted twice.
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
      // Parts come out in the order the row-by-row scan meets their first cell.
      parts.push_back(part);
    }
  }
  return parts;
}
