// Hostile input and failing files, on the screen model: what the user sees
// (the error box, never the success box) and that no file but the output
// changes. Depth maps with every byte value, line ends split across reads,
// and a custom message typed at the menu with control keys in it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "app/menu.h"
#include "generation/ansi_writer.h"
#include "generation/stereogram.h"
#include "support/ansi_viewer.h"
#include "support/replay.h"
#include "support/test_program.h"

namespace {

const std::string kHeader = "\x1b[40m\x1b[2J\x1b[1m\r\n";
const char* const kInputError = "ERROR: Unable to Open Input file.";
const char* const kOutputError = "ERROR: Unable to Open Output file.";
const char* const kWriteError = "ERROR: Unable to write to Output file.";

// Every file under the directory with its bytes, directories as "<dir>".
std::map<std::string, std::string> Snapshot(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    const std::string path = entry.path().string();
    if (entry.is_symlink()) {
      files[path] = "<link " + std::filesystem::read_symlink(entry.path()).string() + ">";
    } else if (entry.is_directory()) {
      files[path] = "<dir>";
    } else {
      files[path] = ReadFile(path);
    }
  }
  return files;
}

std::string Screen(const TestProgram& t) { return ScreenText(t.screen()); }

bool Shows(const TestProgram& t, const std::string& text) { return Screen(t).find(text) != std::string::npos; }

// The picture rows a viewer shows, after the header line.
ViewedPicture View(const std::string& file) {
  ViewedPicture picture = ViewAnsi(file);
  if (!picture.rows.empty()) picture.rows.erase(picture.rows.begin());
  return picture;
}

TEST(HostileFiles, AnInputThatCannotBeOpenedShowsTheInputBoxAndTouchesNothing) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("maps"));
  WriteFile(dir.File("maps/real.raw"), "0110\r\n");
  WriteFile(dir.File("out.3d"), "an older picture");
  const std::string inputs[] = {dir.File("missing.raw"), dir.File("maps"), dir.File("maps/"),
                                dir.File("maps/real.raw/x"), dir.File("missing/real.raw")};
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    const auto before = Snapshot(dir.path);
    TestProgram t({"in", "out"});
    EXPECT_EQ(GenerateStereogram(t.program, input, dir.File("out.3d")), kGenerateFailed);
    EXPECT_NE(ScreenRowText(t.screen(), 23).find(kInputError), std::string::npos) << Screen(t);
    EXPECT_NE(ScreenRowText(t.screen(), 24).find(input + ": "), std::string::npos) << Screen(t);
    EXPECT_FALSE(Shows(t, "successfully saved"));
    EXPECT_FALSE(Shows(t, "Press Any Key to Continue"));
    EXPECT_EQ(t.keys.bells(), 1);
    // The old picture is not truncated: the output is opened only after the input.
    EXPECT_EQ(Snapshot(dir.path), before);
  }
}

TEST(HostileFiles, AnOutputThatCannotBeWrittenShowsAnErrorBoxAndNoSuccess) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("pictures"));
  const std::string map = "0000\r\n0110\r\n0000\r\n";
  WriteFile(dir.File("map.raw"), map);
  WriteFile(dir.File("UPPER.RAW"), map);
  ASSERT_EQ(symlink(dir.File("map.raw").c_str(), dir.File("link.raw").c_str()), 0);
  ASSERT_EQ(link(dir.File("map.raw").c_str(), dir.File("hard.raw").c_str()), 0);
  ASSERT_EQ(symlink(dir.path.c_str(), dir.File("here").c_str()), 0);
  struct Case {
    std::string input;
    std::string output;
    const char* message;
  };
  const Case cases[] = {
      {dir.File("map.raw"), dir.File("no/such/dir/out.3d"), kOutputError},
      {dir.File("map.raw"), dir.File("pictures"), kOutputError},
      {dir.File("map.raw"), dir.File("pictures/"), kOutputError},
      {dir.File("map.raw"), dir.File("map.raw/out.3d"), kOutputError},
      {dir.File("map.raw"), dir.File("map.raw"), kOutputError},
      {dir.File("map.raw"), dir.File("link.raw"), kOutputError},
      {dir.File("map.raw"), dir.File("hard.raw"), kOutputError},
      {dir.File("map.raw"), dir.path + "/pictures/../map.raw", kOutputError},
      {dir.File("map.raw"), dir.File("here/map.raw"), kOutputError},
      {dir.File("here/link.raw"), dir.File("hard.raw"), kOutputError},
      {dir.File("link.raw"), dir.File("map.raw"), kOutputError},
      // The map is found ignoring case; writing to its real name would destroy it.
      {dir.File("upper.raw"), dir.File("UPPER.RAW"), kOutputError},
      {dir.File("map.raw"), "/dev/full", kWriteError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " -> " + c.output);
    if (c.output == "/dev/full" && !FileExists("/dev/full")) continue;
    const auto before = Snapshot(dir.path);
    TestProgram t({"in", "out"});
    EXPECT_EQ(GenerateStereogram(t.program, c.input, c.output), kGenerateFailed);
    EXPECT_NE(ScreenRowText(t.screen(), 23).find(c.message), std::string::npos) << Screen(t);
    EXPECT_FALSE(Shows(t, "successfully saved"));
    EXPECT_FALSE(Shows(t, "Press Any Key to Continue"));
    EXPECT_GE(t.keys.bells(), 1);
    EXPECT_EQ(Snapshot(dir.path), before);
  }
}

TEST(HostileFiles, AnInputThatFailsWhileReadShowsTheReadingBoxAndNoSuccess) {
  // /proc/self/mem opens like a file, but reading its first page fails (EIO).
  TempDir dir;
  TestProgram t({"in", "out"});
  EXPECT_EQ(GenerateStereogram(t.program, "/proc/self/mem", dir.File("out.3d")), kGenerateFailed);
  EXPECT_NE(ScreenRowText(t.screen(), 23).find("ERROR: Reading Input  file."), std::string::npos) << Screen(t);
  EXPECT_NE(ScreenRowText(t.screen(), 24).find("/proc/self/mem: Input/output error"), std::string::npos) << Screen(t);
  EXPECT_FALSE(Shows(t, "successfully saved"));
  EXPECT_FALSE(Shows(t, "Press Any Key to Continue"));
  EXPECT_EQ(t.keys.bells(), 1);
  // What was made of the picture is not kept.
  EXPECT_FALSE(FileExists(dir.File("out.3d")));
}

// A sink that draws nothing, keeps the failures and asks to stop once
// `stop_after` rows have come (never when negative).
struct StoppingSink final : PictureSink {
  explicit StoppingSink(int after) : stop_after(after) {}
  void FusionMarks(const std::string&) override {}
  void Cells(const uint8_t*, const uint8_t*, int) override {}
  void RowEnd() override { ++rows; }
  void FrameStart() override {}
  void Failure(PictureFailure failure, const std::string&, int error, const std::string&) override {
    failures.push_back({failure, error});
  }
  bool StopRequested() override { return stop_after >= 0 && rows >= stop_after; }
  int stop_after;
  int rows = 0;
  std::vector<std::pair<PictureFailure, int>> failures;
};

PictureSettings SettingsOf(Program& p) {
  PictureSettings settings;
  settings.view_width = p.settings.view_width;
  settings.save_width = p.settings.save_width;
  settings.palette = &p.palette;
  settings.set = &p.charset;
  settings.random = p.random;
  return settings;
}

// Files may grow to `bytes` and no more for the length of a scope; a write
// past it fails with EFBIG rather than ending the process.
struct ScopedFileLimit {
  explicit ScopedFileLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit limit = old;
    limit.rlim_cur = bytes;
    set = bytes != 0 && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    old_action = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~ScopedFileLimit() {
    if (set) setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_action);
  }
  struct rlimit old;
  bool set = false;
  void (*old_action)(int);
};

// However a picture ends before it is complete, a file of its name keeps
// what it held, with its mode, and nothing is left beside it; on both
// threading paths. The map makes many blocks, so that much of the picture
// was written before the end.
TEST(HostileFiles, AFailedOrStoppedPictureLeavesTheOlderFileAsItWas) {
  TempDir dir;
  std::string map;
  for (int row = 0; row < 20000; ++row) map += "0000111122223333444433332222111100000\r\n";
  WriteFile(dir.File("map.raw"), map);
  struct Case {
    const char* name;
    std::string input;
    int stop_after;
    rlim_t file_limit;
    GenerateResult result;
    std::vector<std::pair<PictureFailure, int>> failures;
  };
  const Case cases[] = {
      {"read error", "/proc/self/mem", -1, 0, kGenerateFailed, {{kEndTestFailed, EIO}}},
      {"write error", dir.File("map.raw"), -1, 3 * kAnsiBlock, kGenerateFailed, {{kWriteFailed, EFBIG}}},
      {"stopped", dir.File("map.raw"), 6000, 0, kGenerateStopped, {}},
      {"stopped at once", dir.File("map.raw"), 0, 0, kGenerateStopped, {}},
  };
  for (const Case& c : cases) {
    for (bool one_thread : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (one_thread ? ", one thread" : ", three threads"));
      WriteFile(dir.File("old.3d"), "an older picture");
      ASSERT_EQ(chmod(dir.File("old.3d").c_str(), 0640), 0);
      const auto before = Snapshot(dir.path);
      TestProgram t({"in", "out"});
      PictureSettings settings = SettingsOf(t.program);
      settings.one_thread = one_thread;
      StoppingSink sink(c.stop_after);
      GenerateResult result;
      {
        ScopedFileLimit limit(c.file_limit);
        result = GeneratePicture(settings, c.input, dir.File("old.3d"), sink);
      }
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(sink.failures, c.failures);
      if (c.stop_after >= 0) {
        EXPECT_EQ(sink.rows, c.stop_after);
      }
      EXPECT_EQ(Snapshot(dir.path), before);
      struct stat st;
      ASSERT_EQ(stat(dir.File("old.3d").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
  }
}

TEST(HostileFiles, AGoodRunChangesOnlyTheOutput) {
  TempDir dir;
  WriteFile(dir.File("map.raw"), "0110\r\n");
  WriteFile(dir.File("other.3d"), "keep");
  auto expected = Snapshot(dir.path);
  TestProgram t({"in", "out"});
  ASSERT_EQ(GenerateStereogram(t.program, dir.File("map.raw"), dir.File("out.3d")), kGenerateWritten);
  auto after = Snapshot(dir.path);
  ASSERT_EQ(after.count(dir.File("out.3d")), 1u);
  after.erase(dir.File("out.3d"));
  EXPECT_EQ(after, expected);
}

TEST(HostileMaps, EveryByteValueIsADepth) {
  // 10 and 13 end lines, 26 ends the file; every other byte, NUL included,
  // is a depth by its code.
  std::string line1, line2;
  for (int c = 27; c <= 255; ++c) line1 += static_cast<char>(c);
  for (int c = 0; c <= 9; ++c) line1 += static_cast<char>(c);
  line2 = "\x0b\x0c";
  std::string line3;
  for (int c = 14; c <= 25; ++c) line3 += static_cast<char>(c);
  const std::string map = line1 + "\n" + line2 + "\r" + line3 + "\r\n" + "0\x1a" + "0123\r\n";
  for (const char* width : {"-w30", "-w79", "-w80"}) {
    SCOPED_TRACE(width);
    TempDir dir;
    WriteFile(dir.File("map.raw"), map);
    TestProgram t({"in", "out", width, "-s25"});
    ASSERT_EQ(GenerateStereogram(t.program, dir.File("map.raw"), dir.File("out.3d")), kGenerateWritten);
    EXPECT_EQ(ReadFile(dir.File("map.raw")), map);
    const std::string file = ReadFile(dir.File("out.3d"));
    ASSERT_EQ(file.rfind(kHeader, 0), 0u);
    ViewedPicture picture = View(file);
    EXPECT_EQ(picture.error, "");
    EXPECT_EQ(picture.rows.size(), 4u) << "the 0123 after character 26 must not be read";
  }
}

TEST(HostileMaps, ANulInTheMiddleOfALineIsADepthNotAnEnd) {
  // "11", NUL, "11": NUL lies 49 below "1", so S grows by 49 and then
  // shrinks back; a reader that stopped at the NUL would see blanks ("0").
  const std::string line = std::string("0011") + '\0' + "11" + '\0' + "1100";
  TempDir dir;
  WriteFile(dir.File("map.raw"), line + "\r\n" + line + "\r\n");
  std::vector<int> draws;
  for (int i = 0; i < 5000; ++i) draws.push_back((i * 7919 + 13) % 251);
  TestProgram t({"in", "out", "-w80", "-s255"}, draws);
  ASSERT_EQ(GenerateStereogram(t.program, dir.File("map.raw"), dir.File("out.3d")), kGenerateWritten);
  ViewedPicture picture = View(ReadFile(dir.File("out.3d")));
  ASSERT_EQ(picture.error, "");
  ReplayResult replay = ReplaySeparation(picture, 0, {line, line}, 80, 12);
  EXPECT_EQ(replay.failure, "");
  EXPECT_GT(replay.copies_checked, 0);
}

// Line ends in every spelling, including a CR LF whose two halves arrive in
// separate reads: from a pipe written piece by piece, and across the
// reader's 64 KiB block in a file.
TEST(HostileMaps, LineEndsSplitAcrossReads) {
  TestProgram t({"in", "out", "-w30"});
  TempDir dir;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([fd = fds[1]] {
    const char* pieces[] = {"0110\r", "\n0220\r", "\n", "0\r", "\r\n", "1\n\r", "2\x1a", "after"};
    for (const char* piece : pieces) {
      ssize_t n = write(fd, piece, strlen(piece));
      (void)n;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(fd);
  });
  GenerateResult result = GenerateStereogram(t.program, "/proc/self/fd/" + std::to_string(fds[0]), dir.File("pipe.3d"));
  writer.join();
  close(fds[0]);
  ASSERT_EQ(result, kGenerateWritten);
  // 0110 | 0220 | 0 | (empty) | 1 | (empty) | 2
  EXPECT_EQ(View(ReadFile(dir.File("pipe.3d"))).rows.size(), 7u);

  // A CR as the last byte of the first block, its LF the first of the next.
  for (size_t length : {65535u, 65534u, 65536u}) {
    SCOPED_TRACE(length);
    TestProgram u({"in", "out", "-w30"});
    WriteFile(dir.File("long.raw"), std::string(length, '0') + "\r\n1\r\n");
    ASSERT_EQ(GenerateStereogram(u.program, dir.File("long.raw"), dir.File("long.3d")), kGenerateWritten);
    EXPECT_EQ(View(ReadFile(dir.File("long.3d"))).rows.size(), 2u);
  }
}

TEST(HostileMessages, ControlKeysTypedAtTheMenuNeverReachTheMessage) {
  TempDir dir;
  WriteFile(dir.File("map.raw"), "0110\r\n");
  TestProgram t;
  // Key 7, set 13, then a message typed with control keys among the
  // letters: Esc clears what came before it, the other control codes are
  // ignored; 200 (a box corner, as a typed U+255A arrives) is a letter.
  std::string keys = "1\x1b" + dir.File("map.raw") + "\r" + "2\x1b" + dir.File("out.3d") + "\r";
  keys += "713\r";
  keys += "X\x1b";
  keys +=
      "A\aB\x01"
      "C\x7f\xc8"
      "D\x1a\t\b";
  keys += "EF\x0c\x1f\r";
  keys += "C  Q";
  t.keys.Type(keys);
  RunMenu(t.program);
  ASSERT_TRUE(t.program.quit);
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(t.program.charset.chars), static_cast<size_t>(t.program.charset.count)),
      "ABC\xc8"
      "EF");
  EXPECT_EQ(t.keys.bells(), 0);
  const std::string file = ReadFile(dir.File("out.3d"));
  ViewedPicture picture = View(file);
  ASSERT_EQ(picture.error, "");
  ASSERT_EQ(picture.rows.size(), 1u);
  for (int x = 0; x < 79; ++x) {
    EXPECT_NE(std::string("ABC\xc8"
                          "EF")
                  .find(static_cast<char>(picture.rows[0][x].character)),
              std::string::npos)
        << "column " << x;
  }
  // Beyond the escapes and line ends the file holds no control code.
  for (size_t i = 0; i < file.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(file[i]);
    if (c == 27) {
      EXPECT_EQ(file[i + 1], '[');
    } else {
      EXPECT_TRUE(c >= 32 || c == '\r' || c == '\n') << "byte " << i << " is " << int(c);
    }
  }
}

TEST(HostileSettings, WidthsBeyondTheirRangesStayInsideTheRowBuffer) {
  // The command line and the menu never let such widths through; the
  // generator keeps its rows inside the row buffer all the same.
  const int view_widths[] = {-32768, -1, 0, 1, 29, 81, 200, 32767};
  const int save_widths[] = {-32768, 0, 24, 256, 32767};
  TempDir dir;
  WriteFile(dir.File("map.raw"), "0110\r\n9\r\n0zz0\r\n");
  for (int view : view_widths) {
    for (int save : save_widths) {
      SCOPED_TRACE("view " + std::to_string(view) + ", save " + std::to_string(save));
      TestProgram t({"in", "out", "-fy"});
      t.program.settings.view_width = static_cast<int16_t>(view);
      t.program.settings.save_width = static_cast<int16_t>(save);
      ASSERT_EQ(GenerateStereogram(t.program, dir.File("map.raw"), dir.File("out.3d")), kGenerateWritten);
      const std::string file = ReadFile(dir.File("out.3d"));
      ASSERT_EQ(file.rfind(kHeader, 0), 0u);
      EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
    }
  }
}

}  // namespace
