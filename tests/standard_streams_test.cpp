// A terminal is never taken for a depth map or a picture file: "-" or an
// empty name with a terminal as the standard input (or output), or a name
// that is a terminal, is refused with ENOTTY, so that the generator shows
// its open error instead of waiting for a map typed into a raw terminal or
// writing the picture over the screen. A pipe or a file on the standard
// streams works as before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "generation/ansi_writer.h"
#include "generation/depth_map_reader.h"
#include "support/test_program.h"

namespace {

// Puts `replacement` in place of descriptor `fd` for the object's life.
// Nothing may report a test failure meanwhile: with the standard output
// replaced, the report would go to the replacement.
class Replaced {
 public:
  Replaced(int fd, int replacement) : fd_(fd), saved_(dup(fd)) { dup2(replacement, fd); }
  ~Replaced() {
    dup2(saved_, fd_);
    close(saved_);
  }

 private:
  int fd_;
  int saved_;
};

struct Pty {
  int master = -1, slave = -1;
  std::string name;
  Pty() {
    char path[256] = {};
    if (openpty(&master, &slave, path, nullptr, nullptr) == 0) name = path;
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
};

int OpenMap(const std::string& path) {
  ByteSource reader;
  int status = DepthMapOpen(reader, path);
  if (status == 0) ByteSourceClose(reader);
  return status;
}

int CreatePicture(const std::string& path) {
  auto writer = std::make_unique<AnsiWriter>();
  int status = AnsiCreate(*writer, path, {});
  if (status == 0) AnsiFinish(*writer);
  return status;
}

TEST(StandardStreams, ATerminalIsRefusedAsTheMapOrThePicture) {
  Pty pty;
  ASSERT_GE(pty.slave, 0) << "no pseudo-terminal";
  // The empty name and "-" both stand for the standard stream.
  for (const std::string name : {"", "-"}) {
    int input_status, output_status;
    {
      Replaced input(STDIN_FILENO, pty.slave);
      input_status = OpenMap(name);
    }
    {
      Replaced output(STDOUT_FILENO, pty.slave);
      output_status = CreatePicture(name);
    }
    EXPECT_EQ(input_status, ENOTTY) << "'" << name << "' with a terminal as the standard input";
    EXPECT_EQ(output_status, ENOTTY) << "'" << name << "' with a terminal as the standard output";
  }
  // A terminal by name, the same.
  EXPECT_EQ(OpenMap(pty.name), ENOTTY);
  EXPECT_EQ(CreatePicture(pty.name), ENOTTY);
}

TEST(StandardStreams, PipesAndFilesOnTheStandardStreamsWorkAsBefore) {
  for (const std::string name : {"", "-"}) {
    SCOPED_TRACE("'" + name + "'");
    int pipe_in[2];
    ASSERT_EQ(pipe(pipe_in), 0);
    ASSERT_EQ(write(pipe_in[1], "0110\r\n", 6), 6);
    close(pipe_in[1]);
    ByteSource reader;
    int opened, read_status, length = -1;
    char line[kMaxLineLength];
    {
      Replaced input(STDIN_FILENO, pipe_in[0]);
      opened = DepthMapOpen(reader, name);
      read_status = opened == 0 ? DepthMapReadLine(reader, line, length) : -1;
      if (opened == 0) ByteSourceClose(reader);
    }
    close(pipe_in[0]);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(read_status, 0);
    EXPECT_EQ(std::string(line, static_cast<size_t>(std::max(length, 0))), "0110");

    TempDir dir;
    int file = open(dir.File("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    int created;
    {
      Replaced output(STDOUT_FILENO, file);
      created = CreatePicture(name);
    }
    close(file);
    EXPECT_EQ(created, 0);
    // Written to the descriptor, not to a file named "-".
    EXPECT_FALSE(FileExists("-"));
  }
}

}  // namespace
