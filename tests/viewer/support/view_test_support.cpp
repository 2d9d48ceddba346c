// Shared helpers of the viewer's tests.
#include "view_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "viewer/replay.h"

// Runs programs and replays for the tests and hands back their results as plain values. RunProgram
// sends a child's output to files in a ScratchDir and reads them back once the child has ended,
// before the directory is removed; MakePicture builds on it. ReplayBytes gathers the rows a replay
// emits through Collect. The remaining helpers move bytes to and from files, build a sample map
// and decode PNG pixels.
const uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

std::string ZemtaPath() { return ZEMTA_BINARY; }
std::string ViewPath() { return ZEMTA_VIEW_BINARY; }

namespace {

void Collect(void* context, const uint8_t* chars, const uint8_t* attrs, int width) {
  auto& rows = *static_cast<ConsoleRows*>(context);
  // The explicit width keeps zero bytes, which would otherwise end the string early.
  rows.chars.emplace_back(reinterpret_cast<const char*>(chars), width);
  rows.attrs.emplace_back(reinterpret_cast<const char*>(attrs), width);
}

}  // namespace

ConsoleRows ReplayBytes(const std::string& bytes, int width, size_t piece) {
  ConsoleRows rows;
  Replay replay;
  ReplayStart(replay, width);
  RowSink sink{Collect, &rows};
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // `piece` must not be 0, or the loop would not advance. With the default SIZE_MAX, the first
  // step covers everything and ends the loop.
  for (size_t at = 0; at < bytes.size(); at += piece)
    ReplayFeed(replay, data + at, std::min(piece, bytes.size() - at), sink);
  ReplayFinish(replay, sink);
  return rows;
}

RunResult RunProgram(const std::vector<std::string>& argv, int timeout_seconds) {
  RunResult result;
  ScratchDir scratch;
  // Files rather than pipes: the parent reads nothing until the child ends, and a full pipe would
  // block the child until the timeout.
  std::string out_path = scratch.File("stdout"), err_path = scratch.File("stderr");
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execv does not search PATH, so argv[0] must be a path to the program.
    execv(args[0], args.data());
    // Reached only when execv fails. _exit leaves the test process's exit handlers and copied
    // stdio buffers alone.
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  for (;;) {
    // Polling without blocking lets the timeout be checked, and wait4 gives the resource usage of
    // this child alone.
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(timeout_seconds)) {
      kill(pid, SIGKILL);
      // Waits for the killed child, so no zombie is left and the status is valid: 128 + 9 = 137.
      wait4(pid, &status, 0, &usage);
      ADD_FAILURE() << argv[0] << " ran longer than " << timeout_seconds << " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peak_kb = usage.ru_maxrss;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadBytes(out_path);
  result.err = ReadBytes(err_path);
  return result;
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zemta-view-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable, terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) std::abort();
  path = name.data();
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void MakePicture(const std::string& map, const std::string& out, const std::vector<std::string>& options) {
  std::vector<std::string> argv{ZemtaPath(), map, out};
  argv.insert(argv.end(), options.begin(), options.end());
  RunResult r = RunProgram(argv);
  // A failed ASSERT returns from this function only; the calling test carries on with the failure
  // recorded.
  ASSERT_EQ(r.status, 0) << "zemta failed: " << r.err;
}

std::string TestDepthMap(int rows) {
  std::string map;
  for (int r = 0; r < rows; ++r) {
    std::string line(8, ' ');
    for (int c = 0; c < 82; ++c) {
      // The distance to the nearest side, in rows or thirds of columns, halved, so steps are two
      // rows high and six columns wide. With 25 rows, row 10 and column 20 give min(10, 14, 6, 20)
      // / 2 = 3.
      int d = std::min({r, rows - 1 - r, c / 3, (81 - c) / 3}) / 2;
      line += static_cast<char>('0' + std::min(d, 4));
    }
    map += line + "\r\n";
  }
  return map;
}

bool DecodePng(const std::string& bytes, RgbImage* image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return false;
  png.format = PNG_FORMAT_RGB;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  // The size depends on the format set above. Zero filling also matters: with no background colour
  // given, libpng blends transparent pixels onto what the buffer holds, here black.
  image->pixels.assign(PNG_IMAGE_SIZE(png), 0);
  bool ok = png_image_finish_read(&png, nullptr, image->pixels.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}
