// The generator's pictures for a fixed table of seeds, settings and maps:
// any byte of the file, and any cell of the preview above the closing boxes,
// that comes out otherwise changes the hash. The maps are a few thousand
// rows long, so that every picture goes over many blocks of the file and
// many chunks of rows. For the level maps, whose rows start and end at the
// same depth, the hashes are those of the first version of the program,
// which made the rows one after the other on a single thread and carried S
// from row to row; the other maps' hashes were taken once every row started
// from the run's starting S.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <random>
#include <string>

#include "app/program.h"
#include "generation/random.h"
#include "generation/stereogram.h"
#include "screen/screen.h"
#include "support/test_program.h"

namespace {

uint64_t Fnv(uint64_t hash, const void* data, size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ULL;
  }
  return hash;
}

// Steps up and down, blanks, lines of many lengths, all three line ends.
// With `level_up_to` 0 the steps run to the line's end, and now and then a
// depth lies far out of the usual range: rows start and end at different
// depths. Otherwise every row is level (depth 0) at its first character and
// from character `level_up_to` on, short of what the view takes of a line,
// and keeps to the digits.
std::string MakeMap(uint32_t seed, int rows, int level_up_to = 0) {
  std::mt19937 random(seed);
  std::string map;
  for (int r = 0; r < rows; ++r) {
    const int length = 40 + (r * 7) % 60;
    for (int i = 0; i < length; ++i) {
      const bool level = level_up_to > 0 && (i == 0 || i >= level_up_to);
      const int depth = level ? 0 : (i / 6 + r / 9) % 6;
      if (random() % 50 == 0) {
        map += ' ';
      } else if (random() % 400 == 0 && level_up_to == 0) {
        map += 'z';
      } else {
        map += static_cast<char>('0' + depth);
      }
    }
    map += r % 11 == 0 ? "\n" : r % 13 == 0 ? "\r" : "\r\n";
  }
  return map;
}

struct GoldenCase {
  uint32_t seed;
  int palette;
  int charset;
  int view_width;
  int save_width;
  bool fusion_marks;
  int rows;
  const char* message;  // set 13
  int level_up_to;      // see MakeMap
  uint64_t hash;
};

TEST(StereogramGolden, PicturesAreAsTheyHaveAlwaysBeen) {
  const GoldenCase cases[] = {
      {1, 1, 1, 79, 79, false, 3000, "", 0, 0x8a12b3ca7b8fec44ULL},
      {2, 4, 5, 80, 255, true, 2500, "", 0, 0x4935e9841fb2d9dcULL},
      {3, 14, 12, 30, 25, false, 4500, "", 0, 0x66ca478fd10242b2ULL},
      {4, 7, 13, 64, 100, true, 2100, "Hello World", 0, 0x4c2737a979ad128aULL},
      {5, 12, 9, 80, 25, false, 300, "", 0, 0xebe6e8bd0bdd454aULL},
      // A message's control bytes are left out: this one draws "[0m".
      {6, 2, 13, 45, 200, false, 5000, "\x1b[0m\r\n\a", 0, 0xd9f90ed6fe224b0cULL},
      {1, 1, 1, 79, 79, false, 3000, "", 55, 0x599f70fa5ef96c33ULL},
      {2, 4, 5, 80, 255, true, 2500, "", 56, 0x90a0c570fcc72605ULL},
      {3, 14, 12, 30, 25, false, 4500, "", 6, 0x1346ef897206e2cdULL},
      {4, 7, 13, 64, 100, true, 2100, "Hello World", 40, 0x9fb0c0c86dfd3401ULL},
      {5, 12, 9, 80, 25, false, 300, "", 56, 0xab82d1caa1127999ULL},
      {6, 2, 13, 45, 200, false, 5000, "\x1b[0m\r\n\a", 21, 0xbd60bd9c0a92f873ULL},
  };
  TempDir dir;
  for (const GoldenCase& c : cases) {
    TestProgram t;
    ClockRandom random(c.seed);
    t.program.random = &random;
    Settings& s = t.program.settings;
    s.palette_number = static_cast<int16_t>(c.palette);
    BuildPalette(t.program.palette, c.palette);
    s.view_width = static_cast<int16_t>(c.view_width);
    s.save_width = static_cast<int16_t>(c.save_width);
    s.charset_number = static_cast<int16_t>(c.charset);
    s.fusion_marks = c.fusion_marks;
    if (c.charset == kCustomCharacterSet) {
      SetCustomCharacters(t.program.charset, c.message);
    } else {
      BuildStandardCharacterSet(t.program.charset, c.charset);
    }
    WriteFile(dir.File("map.raw"), MakeMap(c.seed, c.rows, c.level_up_to));
    ASSERT_EQ(GenerateStereogram(t.program, dir.File("map.raw"), dir.File("out.3d")), kGenerateWritten);
    const std::string file = ReadFile(dir.File("out.3d"));
    uint64_t hash = Fnv(1469598103934665603ULL, file.data(), file.size());
    // Rows 22 to 25 hold the closing prompt and box, which name the file.
    for (int row = 1; row <= 21; ++row) {
      const int index = ScreenRowIndex(t.screen(), row);
      hash = Fnv(hash, t.screen().chars[index], sizeof t.screen().chars[index]);
      hash = Fnv(hash, t.screen().attrs[index], sizeof t.screen().attrs[index]);
    }
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, hash);
    EXPECT_EQ(hash, c.hash) << "seed " << c.seed << ": hash " << text << ", " << file.size() << " bytes";
  }
}

}  // namespace
