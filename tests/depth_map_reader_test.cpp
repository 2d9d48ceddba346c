// Reading depth maps: line ends, character 26, long lines, from a file and
// from a pipe that hands the map over a byte at a time.
#include "generation/depth_map_reader.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include "support/test_program.h"

namespace {

std::vector<std::string> ReadLines(ByteSource& reader) {
  std::vector<std::string> lines;
  for (;;) {
    bool at_end = true;
    EXPECT_EQ(DepthMapAtEnd(reader, at_end), 0);
    if (at_end) break;
    char line[kMaxLineLength];
    int length = -1;
    EXPECT_EQ(DepthMapReadLine(reader, line, length), 0);
    lines.emplace_back(line, static_cast<size_t>(length));
  }
  EXPECT_EQ(ByteSourceClose(reader), 0);
  return lines;
}

std::vector<std::string> ReadAll(const std::string& bytes) {
  TempDir dir;
  WriteFile(dir.File("map"), bytes);
  ByteSource reader;
  EXPECT_EQ(DepthMapOpen(reader, dir.File("map")), 0);
  return ReadLines(reader);
}

// The map down a pipe, each byte written only once the one before it was
// read, so that every read gets one byte: a CR ends one read and its LF
// comes in the next, a line's characters come in as many reads. The
// reader stops at character 26: what follows is no longer waited for.
std::vector<std::string> ReadFromAPipeByteByByte(const std::string& bytes) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (char c : bytes) {
      if (done) break;
      EXPECT_EQ(write(fds[1], &c, 1), 1);
      for (int waiting = 1; !done && ioctl(fds[0], FIONREAD, &waiting) == 0 && waiting > 0;) usleep(100);
    }
    close(fds[1]);
  });
  ByteSource reader;
  EXPECT_EQ(DepthMapOpen(reader, "/dev/fd/" + std::to_string(fds[0])), 0);
  std::vector<std::string> lines = ReadLines(reader);
  done = true;
  writer.join();
  close(fds[0]);
  return lines;
}

TEST(DepthMapReader, LineEnds) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"12\r\n34\r\n", {"12", "34"}},
      {"12\r34\r", {"12", "34"}},
      {"12\n34\n", {"12", "34"}},
      {"12\n34", {"12", "34"}},
      {"12\r\n\r\n34", {"12", "", "34"}},
      {"12\r\r\n34", {"12", "", "34"}},
      {"12\n\r34", {"12", "", "34"}},
      {"12\r\n\n", {"12", ""}},
      {"12\x1a"
       "34\r\n",
       {"12"}},
      {"12\r\n\x1a\r\n34", {"12"}},
      {"\x1a", {}},
      {std::string("1\0"
                   "2\r\n",
                   5),
       {std::string("1\0"
                    "2",
                    3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Visible(c.bytes));
    EXPECT_EQ(ReadAll(c.bytes), c.lines);
    EXPECT_EQ(ReadFromAPipeByteByByte(c.bytes), c.lines) << "byte by byte from a pipe";
  }
}

TEST(DepthMapReader, LongLinesAreCutAndTheirRestSkipped) {
  std::string line(300, '1');
  line[254] = '2';
  line[255] = '3';
  std::vector<std::string> lines = ReadAll(line + "\r\n5\n" + std::string(200000, '7') + "\r\n8");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].size(), 255u);
  EXPECT_EQ(lines[0].back(), '2');
  EXPECT_EQ(lines[1], "5");
  EXPECT_EQ(lines[2], std::string(255, '7'));
  EXPECT_EQ(lines[3], "8");
}

TEST(DepthMapReader, RefusesMissingFilesAndDirectories) {
  TempDir dir;
  ByteSource reader;
  EXPECT_NE(DepthMapOpen(reader, dir.File("missing")), 0);
  EXPECT_NE(DepthMapOpen(reader, dir.path), 0);
}

}  // namespace
