// What the viewer's tests share: the console's rows of a picture from the
// replay, running the built programs as a user would (with their output,
// status, time and peak memory), temporary directories, and PNG decoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The rows a replay hands on: characters and attribute bytes, one string of
// `width` bytes each.
struct ConsoleRows {
  std::vector<std::string> chars;
  std::vector<std::string> attrs;
};

// Replays `bytes` fed in pieces of `piece` bytes.
ConsoleRows ReplayBytes(const std::string& bytes, int width = 80, size_t piece = SIZE_MAX);

struct RunResult {
  int status = -1;       // exit status, 128 + signal when killed
  std::string out, err;  // standard output and error
  double seconds = 0;
  long peak_kb = 0;  // peak resident memory
};

// Runs a program with no terminal (its own session) and the standard input
// from /dev/null, killed after `timeout_seconds`.
RunResult RunProgram(const std::vector<std::string>& argv, int timeout_seconds = 60);

struct ScratchDir {
  std::string path;
  ScratchDir();
  ~ScratchDir();
  std::string File(const std::string& name) const { return path + "/" + name; }
};

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// zemta run headless on `map` (a file path) with these options, writing
// `out`; fails the test when it does not succeed.
void MakePicture(const std::string& map, const std::string& out, const std::vector<std::string>& options);

// A depth map of `rows` lines of 90 characters: a stepped pyramid of depths
// 0 to 4 behind a blank margin, wider than any view.
std::string TestDepthMap(int rows);

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // RGB, row by row
  uint32_t At(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
};

// Decodes a PNG file's bytes; false when they are not one.
bool DecodePng(const std::string& bytes, RgbImage* image);

// The 16 VGA text colours as 0xRRGGBB, in PC colour order.
extern const uint32_t kVga[16];

// True for the characters that draw nothing but their background.
inline bool IsBlankCharacter(uint8_t c) { return c == 0 || c == 32 || c == 255; }

// The built programs.
std::string ZemtaPath();
std::string ViewPath();
