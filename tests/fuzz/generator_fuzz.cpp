// Fuzz target: bytes become a depth map and the settings of one picture,
// which the generator makes on the screen model into a file of the sandbox.
//
// Input: palette, view width, save width (see FuzzWidth: mostly in range,
// sometimes beyond), character set (13: a length byte and that many bytes of
// custom message, any bytes at all), flags (bit 0 fusion marks, bit 1 a
// second picture with the same row buffer, bit 2 the picture to /dev/null,
// bit 3 empty names: the map from the standard input, which is /dev/null,
// and the picture to the standard output, likewise, bit 4 crossed eyes),
// four bytes of random seed; the rest is the depth map.
//
// With the settings in their ranges the picture must be written whole: the
// header line first, every line ended by CR LF and no picture line longer
// than the save width allows, and the depth map left as it was. In every
// file written, in range or not, no byte below 32 but CR, LF and ESC may
// stand, unless the custom message holds it: a cell never made (where S
// falls to 0 or below) must not reach the file as a control byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "app/program.h"
#include "console/console.h"
#include "depthmap/image_format.h"
#include "fuzz_support.h"
#include "generation/random.h"
#include "support/frame_map.h"

namespace {

const std::string kHeader = "\x1b[40m\x1b[2J\x1b[1m\r\n";

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "generator fuzz: %s\n", what);
  std::abort();
}

// `allowed[c]` for the bytes below 32 that may stand in a picture.
void CheckControlBytes(const std::string& file, const bool (&allowed)[32]) {
  for (const char byte : file) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c < 32 && !allowed[c]) Fail("a control byte that is not the message's is in the file");
  }
}

// Whether a map holds a line of a form feed alone, which ends a frame; its
// lines end at CR, LF or CR LF, and character 26 ends the map.
bool HoldsFrameBreak(const std::string& map) {
  size_t start = 0;
  for (size_t i = 0; i <= map.size(); ++i) {
    const char c = i < map.size() ? map[i] : '\n';
    if (c != '\r' && c != '\n' && c != 26) continue;
    if (i - start == 1 && map[start] == kFrameBreak) return true;
    if (c == 26) return false;
    if (c == '\r' && i + 1 < map.size() && map[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return false;
}

void CheckPicture(const std::string& file, const Settings& s) {
  if (file.compare(0, kHeader.size(), kHeader) != 0) Fail("the file does not start with the header");
  // A still picture ends with a line end. An ANSImation ends where its last
  // row does, or after the erase of the rows below it when its last frame
  // is shorter than the one before.
  const bool moving = file.find("\x1b[H") != std::string::npos;
  if (!moving && (file.size() < 2 || file.compare(file.size() - 2, 2, "\r\n") != 0)) {
    Fail("the file does not end with a line end");
  }
  // The focusing marks follow the header, and in an ANSImation each later
  // frame's header line too: the line that sends the cursor home (and
  // blanks the screen), on the line of the frame before's last row. The
  // marks are as wide as the viewing width, not the saving one.
  const auto ends_with = [&file](size_t end, std::string_view tail) {
    return end >= tail.size() && file.compare(end - tail.size(), tail.size(), tail) == 0;
  };
  size_t start = kHeader.size();
  bool marks_next = s.fusion_marks;
  // Each character of the picture follows its 5-byte colour escape, so a CR
  // LF pair inside a line cannot occur even when the message holds both.
  const auto check_line = [&](size_t end) {
    const bool marks = marks_next;
    marks_next = s.fusion_marks && (ends_with(end, "\x1b[H") || ends_with(end, "\x1b[H\x1b[J"));
    if (!marks && static_cast<int>(end - start) > s.save_width - 1) Fail("a picture line passes the save width");
  };
  for (size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) check_line(end);
  if (start < file.size()) check_line(file.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnterSandbox();
  FuzzBytes bytes{data, size};

  auto keys = std::make_unique<FuzzKeys>(std::string());
  auto program = std::make_unique<Program>();
  Program& p = *program;
  ConsoleInit(p.console, keys.get());
  ClockRandom random(0);
  ProgramStartUp(p, &random);

  Settings& s = p.settings;
  s.palette_number = static_cast<int16_t>(1 + bytes.Byte() % 14);
  BuildPalette(p.palette, s.palette_number);
  s.view_width = FuzzWidth(bytes, 30, 80);
  s.save_width = FuzzWidth(bytes, 25, 255);
  s.charset_number = static_cast<int16_t>(1 + bytes.Byte() % 13);
  if (s.charset_number == 13) {
    SetCustomCharacters(p.charset, bytes.Take(bytes.Byte()));
  } else {
    BuildStandardCharacterSet(p.charset, s.charset_number);
  }
  uint8_t flags = bytes.Byte();
  s.fusion_marks = (flags & 1) != 0;
  s.cross_eyed = (flags & 16) != 0;
  uint32_t seed = bytes.Word();
  seed |= static_cast<uint32_t>(bytes.Word()) << 16;
  random = ClockRandom(seed);
  const std::string map = bytes.Rest();

  std::ofstream("map.raw", std::ios::binary) << map;
  const bool standard_streams = (flags & 8) != 0;
  const std::string input = standard_streams ? "" : "map.raw";
  const std::string output = standard_streams ? "" : (flags & 4) ? "/dev/null" : "picture.3d";
  const bool in_range = s.view_width >= 30 && s.view_width <= 80 && s.save_width >= 25 && s.save_width <= 255;
  bool allowed[32] = {};
  allowed[13] = allowed[10] = allowed[27] = true;  // CR, LF, Esc
  if (s.charset_number == 13) {
    for (int i = 0; i < p.charset.count; ++i) {
      const unsigned char c = static_cast<unsigned char>(p.charset.chars[i]);
      if (c < 32) allowed[c] = true;
    }
  }
  const bool picture =
      DetectImageFormat(reinterpret_cast<const unsigned char*>(map.data()), map.size()) != ImageFormat::kNone;
  const int runs = (flags & 2) ? 2 : 1;
  for (int run = 0; run < runs; ++run) {
    std::remove("picture.3d");
    GenerateResult result = GenerateStereogram(p, input, output);
    if (output == "picture.3d") CheckControlBytes(ReadWhole(output), allowed);
    if (!in_range) continue;
    // A map whose bytes begin as a picture's is read as that picture, which
    // may well be a broken one.
    // A frame map may be refused (a frame with no rows, or too many): the
    // frame fuzz target checks which.
    if (result != kGenerateWritten && !picture && !HoldsFrameBreak(map)) Fail("a picture in range was not written");
    if (result == kGenerateWritten && output == "picture.3d") CheckPicture(ReadWhole(output), s);
    if (ReadWhole("map.raw") != map) Fail("the depth map changed");
  }
  FuzzLeaveSandbox();
  return 0;
}
