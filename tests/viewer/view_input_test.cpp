// The viewer's input: the SAUCE record found at the end of a regular file
// and of a pipe alike, a piped picture kept in memory or, past the bound, in
// a temporary file, and the picture read up to the record and no further.
#include "viewer/view_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "sauce/sauce.h"
#include "support/view_test_support.h"

namespace {

// A picture of `size` bytes, then its record (40 columns, title "Pipe"),
// optionally behind character 26 and with a comment block of two lines.
struct Sample {
  std::string picture, file;
};

Sample MakeSample(size_t size, bool with_26, bool comments) {
  Sample s;
  for (size_t i = 0; i < size; ++i) s.picture += static_cast<char>('a' + i % 26);
  SauceFields fields{"Pipe", "", "", "20260101", static_cast<uint32_t>(size), 40, 1};
  std::string record = SauceAppendix(fields).substr(1);
  if (comments) record[104] = 2;
  s.file = s.picture + (with_26 ? "\x1a" : "") + (comments ? "COMNT" + std::string(128, 'c') : "") + record;
  return s;
}

// Everything ViewInputRead gives, in pieces of `piece` bytes.
std::string ReadAll(ViewInput& input, size_t piece) {
  std::string out;
  std::string buffer(piece, '\0');
  for (;;) {
    ssize_t n = ViewInputRead(input, reinterpret_cast<uint8_t*>(buffer.data()), piece);
    EXPECT_GE(n, 0);
    if (n <= 0) return out;
    out.append(buffer, 0, static_cast<size_t>(n));
  }
}

// Opens `bytes` written into a pipe by another thread, as zemta-view opens
// its standard input.
bool OpenPiped(const std::string& bytes, size_t memory_bound, ViewInput& input, std::string* error,
               uint64_t most = ViewKeptBounds{}.most) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::thread writer([&] {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fds[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fds[1]);
  });
  bool opened = ViewInputOpen(fds[0], false, 0, ViewKeptBounds{memory_bound, most}, input, error);
  // A writer left with bytes the input did not take ends at once.
  signal(SIGPIPE, SIG_IGN);
  close(fds[0]);
  writer.join();
  return opened;
}

TEST(ViewInput, RecordOfAPipeIsFoundAsInAFile) {
  ScratchDir dir;
  for (bool with_26 : {true, false}) {
    for (bool comments : {false, true}) {
      // Kept in memory, in a temporary file past a small bound or past one
      // that the picture alone would fit, and read from a regular file.
      for (size_t bound : {size_t{1} << 20, size_t{1000}, size_t{300000}}) {
        SCOPED_TRACE(std::to_string(with_26) + std::to_string(comments) + " " + std::to_string(bound));
        const Sample s = MakeSample(300000, with_26, comments);
        ViewInput piped;
        std::string error;
        ASSERT_TRUE(OpenPiped(s.file, bound, piped, &error)) << error;
        EXPECT_EQ(piped.owned, bound < s.file.size()) << "a temporary file only past the bound";
        EXPECT_EQ(piped.columns, 40);
        EXPECT_EQ(piped.title, "Pipe");
        EXPECT_TRUE(ReadAll(piped, 4096) == s.picture) << "the picture, and not its record";
        ViewInputClose(piped);
      }
      const Sample s = MakeSample(3000, with_26, comments);
      const std::string path = dir.File("art.ans");
      WriteBytes(path, s.file);
      int fd = open(path.c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      ViewInput file;
      std::string error;
      ASSERT_TRUE(ViewInputOpen(fd, true, s.file.size(), ViewKeptBounds{100, 1000}, file, &error)) << error;
      EXPECT_FALSE(file.owned);
      EXPECT_EQ(file.columns, 40);
      EXPECT_EQ(ReadAll(file, 1000), s.picture);
      ViewInputClose(file);
      close(fd);
    }
  }
}

TEST(ViewInput, PipeWithoutARecordIsReadWhole) {
  for (size_t bound : {size_t{1} << 20, size_t{10}}) {
    for (const std::string& bytes : {std::string(), std::string("hello\r\n"), std::string(200000, 'x')}) {
      ViewInput input;
      std::string error;
      ASSERT_TRUE(OpenPiped(bytes, bound, input, &error)) << error;
      EXPECT_EQ(input.columns, 0);
      EXPECT_EQ(input.title, "");
      EXPECT_TRUE(ReadAll(input, 777) == bytes);
      ViewInputClose(input);
    }
  }
}

// An input that never ends is not kept for ever: past the most it is
// refused with the reason; a picture that size is to be given as a file.
TEST(ViewInput, PipedPictureBeyondTheMostIsRefused) {
  ViewInput input;
  std::string error;
  EXPECT_FALSE(OpenPiped(std::string(3 << 20, 'x'), 1000, input, &error, 2 << 20));
  EXPECT_EQ(error, "more than 2 MiB that is not a regular file: give it as one");
  ViewInputClose(input);
  EXPECT_TRUE(OpenPiped(std::string(2 << 20, 'x'), 1000, input, &error, 2 << 20)) << error;
  EXPECT_EQ(input.left, uint64_t{2} << 20);
  ViewInputClose(input);
}

// Past the bound the picture needs a temporary file: where none can be
// made, the reason names the folder.
TEST(ViewInput, TemporaryFileThatCannotBeMadeIsToldWithItsFolder) {
  ScratchDir dir;
  const std::string missing = dir.File("no-such-folder");
  const char* before = std::getenv("TMPDIR");
  const std::string kept = before ? before : "";
  setenv("TMPDIR", missing.c_str(), 1);
  ViewInput input;
  std::string error;
  EXPECT_FALSE(OpenPiped(std::string(5000, 'x'), 100, input, &error));
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  // Within the bound no file is needed.
  EXPECT_TRUE(OpenPiped(std::string(50, 'x'), 100, input, &error)) << error;
  if (before) {
    setenv("TMPDIR", kept.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
