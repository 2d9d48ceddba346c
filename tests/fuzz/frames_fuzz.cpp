// Fuzz target: bytes become a frame map, which the generator splits into
// frames and makes into a picture file of the sandbox.
//
// Input: a flags byte (bit 0 steady, bit 1 one thread, bits 2-3 the view
// width: 30, 45, 79 or 80), then the map, its line ends any of CR, LF and
// CR LF, character 26 ending it.
//
// The map is split here too, line by line as zemta reads it, and the
// generator must agree: a map of several frames, each of 1 to 24 rows, is
// written, every frame after the first once (the sink hears its start, the
// file's cursor goes home once before it) with its rows; a frame without
// rows or too tall in a map of several fails, naming that frame and its
// rows, and leaves no file. A map without a frame break is one frame of any
// height.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "generation/random.h"
#include "generation/settings.h"
#include "generation/stereogram.h"
#include "support/frame_map.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "frames fuzz: %s\n", what);
  std::abort();
}

// The map's frames as zemta reads them: the rows of each (none, for a frame
// between two breaks), or the refusal's reason.
struct Split {
  std::vector<int> rows;
  std::string refusal;
};

Split SplitMap(const std::string& map) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  bool open = false;  // a line has begun
  for (; i < map.size() && map[i] != 26; ++i) {
    const char c = map[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < map.size() && map[i + 1] == '\n') ++i;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  Split split;
  split.rows.push_back(0);
  bool pending = false;
  auto refuse = [&split](size_t frame, int rows) {
    split.refusal =
        "frame " + std::to_string(frame) +
        (rows == 0 ? " has no rows"
                   : " has " + std::to_string(rows) + " rows; a frame has at most " + std::to_string(kMaxFrameRows));
  };
  for (const std::string& l : lines) {
    if (IsFrameBreak(l.data(), static_cast<int>(l.size()))) {
      if (pending || split.rows.back() == 0) {
        refuse(split.rows.size() + (pending ? 1 : 0), 0);
        return split;
      }
      // The first fault in reading order is the one named: a frame of
      // several too tall is known at its break.
      if (split.rows.size() > 1 && split.rows.back() > kMaxFrameRows) {
        refuse(split.rows.size(), split.rows.back());
        return split;
      }
      pending = true;
      continue;
    }
    // The first frame may be of any height until a second one starts.
    if (pending && split.rows.back() > kMaxFrameRows) {
      refuse(split.rows.size(), split.rows.back());
      return split;
    }
    if (pending) split.rows.push_back(0);
    pending = false;
    ++split.rows.back();
  }
  if (split.rows.size() > 1) {
    for (size_t f = 0; f < split.rows.size(); ++f) {
      if (split.rows[f] > kMaxFrameRows) {
        refuse(f + 1, split.rows[f]);
        return split;
      }
    }
  }
  return split;
}

struct CountingSink final : PictureSink {
  std::vector<int> rows{0};
  std::string reason;
  int failures = 0;
  void FusionMarks(const std::string&) override {}
  void Cells(const uint8_t*, const uint8_t*, int) override {}
  void RowEnd() override { ++rows.back(); }
  void FrameStart() override { rows.push_back(0); }
  void Failure(PictureFailure, const std::string&, int, const std::string& why) override {
    ++failures;
    reason = why;
  }
  bool StopRequested() override { return false; }
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const int kWidths[] = {30, 45, 79, 80};
  const uint8_t flags = data[0];
  const std::string map(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string& dir = FuzzEnterSandbox();
  const std::string map_path = dir + "/frames.raw";
  const std::string out_path = dir + "/frames.3d";
  {
    std::ofstream out(map_path, std::ios::binary);
    out << map;
  }
  Palette palette;
  BuildPalette(palette, 1);
  CharacterSet set;
  BuildStandardCharacterSet(set, 1);
  ClockRandom random(7);
  PictureSettings settings;
  settings.view_width = kWidths[(flags >> 2) & 3];
  settings.save_width = 79;
  settings.palette = &palette;
  settings.set = &set;
  settings.random = &random;
  settings.steady = (flags & 1) != 0;
  settings.one_thread = (flags & 2) != 0;
  CountingSink sink;
  const GenerateResult result = GeneratePicture(settings, map_path, out_path, sink);

  const Split split = SplitMap(map);
  std::ifstream in(out_path, std::ios::binary);
  const bool file_left = in.good();
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (split.refusal.empty()) {
    if (result != kGenerateWritten || sink.failures != 0) Fail("a map of good frames was not written");
    if (!file_left) Fail("a written picture left no file");
    // Each frame of a map of several with its rows; a still map's rows
    // count whatever their number.
    if (sink.rows != split.rows) Fail("the frames drawn are not the map's");
    if (Count(bytes.str(), "\x1b[H") != split.rows.size() - 1) Fail("the file's frames are not the map's");
  } else {
    if (result != kGenerateFailed || sink.failures != 1) Fail("refused frames were not one failure");
    if (sink.reason != split.refusal) Fail("the refusal names another frame or other rows");
    if (file_left) Fail("a refused map left a file");
  }
  FuzzLeaveSandbox();
  return 0;
}
