// The ANSI file writer: lines built in place and counted as written must go
// to the file exactly as the same bytes written with AnsiWrite, in the same
// blocks, failing on the same calls.
#include "generation/ansi_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/test_program.h"

namespace {

// Lines that fill the first block exactly, then lines of 2 to 272 bytes,
// together a few blocks long, so that lines end on, just before and just
// past block boundaries.
std::vector<std::string> SomeLines() {
  std::mt19937 random(7);
  std::vector<std::string> lines(kAnsiBlock / 256, std::string(254, 'x') + "\r\n");
  size_t total = kAnsiBlock;
  while (total < 3 * kAnsiBlock + 1000) {
    std::string line(random() % 271, 'a');
    for (char& c : line) c = static_cast<char>('a' + random() % 26);
    line += "\r\n";
    total += line.size();
    lines.push_back(line);
  }
  return lines;
}

// Writes the lines to `path` one way or the other; returns each call's status.
std::vector<int> WriteLines(const std::string& path, const std::vector<std::string>& lines, bool in_place) {
  auto writer = std::make_unique<AnsiWriter>();
  EXPECT_EQ(AnsiCreate(*writer, path, false, 0, 0), 0);
  std::vector<int> statuses;
  for (const std::string& line : lines) {
    if (in_place) {
      line.copy(AnsiLineStart(*writer), line.size());
      statuses.push_back(AnsiCommit(*writer, line.size()));
    } else {
      statuses.push_back(AnsiWrite(*writer, line.data(), line.size()));
    }
  }
  statuses.push_back(AnsiClose(*writer));
  return statuses;
}

TEST(AnsiWriter, LinesBuiltInPlaceGoOutAsWrittenOnes) {
  TempDir dir;
  const std::vector<std::string> lines = SomeLines();
  std::string expected;
  for (const std::string& line : lines) expected += line;

  std::vector<int> written = WriteLines(dir.File("written"), lines, false);
  std::vector<int> built = WriteLines(dir.File("built"), lines, true);
  EXPECT_EQ(ReadFile(dir.File("written")), expected);
  EXPECT_EQ(ReadFile(dir.File("built")), expected);
  EXPECT_EQ(built, written);
}

TEST(AnsiWriter, LinesBuiltInPlaceFailOnTheSameCallsAsWrittenOnes) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::vector<std::string> lines = SomeLines();
  std::vector<int> written = WriteLines("/dev/full", lines, false);
  std::vector<int> built = WriteLines("/dev/full", lines, true);
  EXPECT_EQ(built, written);
  // One failure for each block sent, and for the last part at the close.
  int failures = 0;
  for (int status : written) failures += status != 0;
  EXPECT_EQ(failures, 4);
}

}  // namespace
