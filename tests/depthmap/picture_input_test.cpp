// zemta reading a picture as its input: the map its reader gets is the one
// zemta-map writes for the same options, the picture made from it is the
// two-step route's with the same random draws (from a file or down a pipe),
// and a text map is read as before, even one that comes down a pipe a byte
// at a time.
#include "app/picture_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <random>
#include <thread>

#include "app/menu.h"
#include "app/picture_screen.h"
#include "depthmap_test_support.h"
#include "generation/depth_map_reader.h"
#include "image_fixtures.h"
#include "support/ansi_viewer.h"
#include "support/replay.h"
#include "support/test_program.h"

namespace {

double Dome(int x, int y) {
  double d = std::hypot((x + 0.5 - 60) / 60.0, (y + 0.5 - 40) / 40.0);
  return std::clamp(1.2 - d, 0.0, 1.0);
}

struct Input {
  std::string name;
  std::string bytes;
};

// Tests below pick entries by index (0 the plain PNG, 1 the interlaced one, 2 the JPEG), so the
// order matters.
std::vector<Input> Pictures() {
  TestImage grey = MakeImage(120, 80, 1, Dome);
  TestImage rgba = MakeImage(120, 80, 4, Dome);
  // Every fourth sample from index 3 is an alpha; i / 4 is the pixel's number and % 120 its
  // column. Columns 0 to 19 become fully transparent and the rest opaque: i = 79 is column 19 and
  // gets 0, i = 83 is column 20 and gets 1.
  for (size_t i = 3; i < rgba.samples.size(); i += 4) rgba.samples[i] = (i / 4) % 120 < 20 ? 0.0 : 1.0;
  return {{"dome.png", EncodePng(grey, PNG_COLOR_TYPE_GRAY, 16, false)},
          {"dome-interlaced.png", EncodePng(rgba, PNG_COLOR_TYPE_RGB_ALPHA, 8, true)},
          {"dome.jpg", EncodeJpeg(MakeImage(120, 80, 3, Dome), true, 90)},
          {"dome.pgm", EncodeNetpbm(grey, 2, 1000)},
          {"dome.pam", EncodePam(rgba, 65535, "RGB_ALPHA")}};
}

struct Options {
  std::vector<std::string> arguments;  // zemta's and zemta-map's alike
  // What the arguments must come to. They are given to the reader and the replay directly, so they
  // have to agree with the arguments by hand.
  int view_width, separation;
  // The message as the replay expects it, in capitals though the argument is in small letters.
  std::string message;
};

// The separation follows the message: 7 for the seven letters of hello77, 20 for a message of 25,
// and 12 where there is none. The width $32 is hexadecimal, 3 * 16 + 2 = 50. Tests take sets 0 and
// 1 by index, so new sets belong at the end.
const std::vector<Options>& OptionSets() {
  static const std::vector<Options> sets = {{{}, 79, 12, ""},
                                            {{"-w40", "-chello77"}, 40, 7, "HELLO77"},
                                            {{"-w$32", "-t3"}, 50, 12, ""},
                                            {{"-w80", "-c" + std::string(25, 'z')}, 80, 20, std::string(25, 'Z')},
                                            // An empty message draws blanks, one at a time.
                                            {{"-w60", "-c"}, 60, 1, ""}};
  return sets;
}

// Splits at each CR LF. Text after the last one is dropped, so "0000\r\n05" gives just "0000",
// while an empty line between two breaks is kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Every line the reader gives, after the picture check.
std::vector<std::string> ReaderLines(const std::string& path, int view_width, int separation, int* status) {
  ByteSource reader;
  std::vector<std::string> lines;
  *status = DepthMapOpen(reader, path);
  if (*status != 0) return lines;
  std::string reason;
  *status = ReadPictureAsMap(reader, view_width, separation, reason);
  // After a failed check no line is read, so the caller gets an empty list together with the error
  // in status.
  if (*status == 0) {
    for (;;) {
      bool at_end = true;
      // The end is asked for before each line, so an empty map gives no lines at all rather than
      // one empty line.
      if (DepthMapAtEnd(reader, at_end) != 0 || at_end) break;
      char line[kMaxLineLength + 1];
      int length = 0;
      DepthMapReadLine(reader, line, length);
      lines.emplace_back(line, static_cast<size_t>(length));
    }
  }
  ByteSourceClose(reader);
  return lines;
}

// Runs zemta-map with the picture first and the set's arguments after it, and returns what it
// wrote to standard output. Only options.arguments is used. A failed run is recorded as a test
// failure, but the caller still goes on with whatever output there was.
std::string MapOf(const std::string& picture, const Options& options) {
  std::vector<std::string> arguments{picture};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  RunResult run = RunMap(arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

TEST(PictureInput, TheReaderGetsTheMapZemtaMapWrites) {
  for (const Input& input : Pictures()) {
    const std::string path = ScratchDirectory() + "/" + input.name;
    WriteBytes(path, input.bytes);
    for (const Options& options : OptionSets()) {
      SCOPED_TRACE(input.name + " -w" + std::to_string(options.view_width) + " S " +
                   std::to_string(options.separation));
      int status = -1;
      std::vector<std::string> lines = ReaderLines(path, options.view_width, options.separation, &status);
      ASSERT_EQ(status, 0);
      std::vector<std::string> expected = Lines(MapOf(path, options));
      // Two empty lists would compare equal below, so an empty map must stop the test here.
      ASSERT_FALSE(expected.empty());
      EXPECT_EQ(lines, expected);
    }
  }
}

TEST(PictureInput, TextMapsAreReadAsBefore) {
  // Maps whose first bytes begin like a picture's signature and then are none.
  struct Case {
    std::string map;
    std::vector<std::string> lines;
  };
  // The bytes looked at for a signature must still come out as part of the first line. The cases
  // also cover a last line without a line break ("P", "11") and an empty file, which has no lines.
  const Case cases[] = {{"0000\r\n0550\r\n", {"0000", "0550"}},
                        {"P7\r\n12\r\n", {"P7", "12"}},
                        {"P", {"P"}},
                        {"\x89PN\r\n", {"\x89PN"}},
                        {"\xFF\xD8\r\n11", {"\xFF\xD8", "11"}},
                        {"", {}}};
  for (const Case& c : cases) {
    const std::string path = ScratchDirectory() + "/text.raw";
    WriteBytes(path, c.map);
    int status = -1;
    EXPECT_EQ(ReaderLines(path, 79, 12, &status), c.lines);
    EXPECT_EQ(status, 0);
  }
}

// Writes `bytes` into the pipe's end `fd` in small pieces, so that the
// first look at the other end sees only a part of them, and closes it.
std::thread FeedInPieces(int fd, const std::string& bytes) {
  // bytes is captured by reference, so the caller must keep it alive until the thread is joined;
  // fd is copied.
  return std::thread([fd, &bytes] {
    for (size_t at = 0; at < bytes.size(); at += 100) {
      size_t n = std::min<size_t>(100, bytes.size() - at);
      EXPECT_EQ(write(fd, bytes.data() + at, n), static_cast<ssize_t>(n));
    }
    // The reader sees the end of the picture only once the last write end is closed.
    close(fd);
  });
}

TEST(PictureInput, APictureOnAPipeIsReadWhole) {
  const Input input = Pictures()[1];
  const Options& options = OptionSets()[1];
  const std::string path = ScratchDirectory() + "/" + input.name;
  WriteBytes(path, input.bytes);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer = FeedInPieces(fds[1], input.bytes);
  int status = -1;
  std::vector<std::string> lines =
      ReaderLines("/dev/fd/" + std::to_string(fds[0]), options.view_width, options.separation, &status);
  // Joined before any check on the result, since destroying a thread that is still joinable ends
  // the whole program. fds[0] stays open until then, so the writer has a read end for as long as
  // it writes.
  writer.join();
  close(fds[0]);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lines, Lines(MapOf(path, options)));
}

TEST(PictureInput, APictureThatCannotBeReadIsAReadError) {
  const std::string png = Pictures()[0].bytes;
  // One picture is a PNG cut in half; the other is a complete PGM header for 4 by 4 pixels with
  // none of its 16 bytes of samples.
  for (const std::string& bytes : {png.substr(0, png.size() / 2), std::string("P5\n4 4\n255\n")}) {
    const std::string path = ScratchDirectory() + "/broken";
    WriteBytes(path, bytes);
    // Starts as success, so that the EIO below can only have been set by the call.
    int status = 0;
    EXPECT_TRUE(ReaderLines(path, 79, 12, &status).empty());
    EXPECT_EQ(status, EIO);
  }
}

TEST(PictureInput, AMapOnAPipeIsNotWaitedForOnceItsFirstByteIsNoPictures) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // One byte is in the pipe before the reader opens it, and the write end stays open, so a second
  // read would block.
  ASSERT_EQ(write(fds[1], "0", 1), 1);
  std::atomic<bool> rest_written{false};
  std::thread writer([&] {
    // Only after a while: the check must have returned long before.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Set before the write: a check that had needed a later byte could return only after this, and
    // would find the flag true.
    rest_written = true;
    EXPECT_EQ(write(fds[1], "55\r\n", 4), 4);
    close(fds[1]);
  });
  ByteSource reader;
  ASSERT_EQ(DepthMapOpen(reader, "/dev/fd/" + std::to_string(fds[0])), 0);
  std::string reason;
  EXPECT_EQ(ReadPictureAsMap(reader, 79, 12, reason), 0);
  EXPECT_FALSE(rest_written) << "the check waited for more than the first byte";
  char line[kMaxLineLength + 1];
  int length = 0;
  // The byte the check took is not lost: "0" from before it and "55" from after it make the one
  // line "055".
  EXPECT_EQ(DepthMapReadLine(reader, line, length), 0);
  EXPECT_EQ(std::string(line, static_cast<size_t>(length)), "055");
  writer.join();
  ByteSourceClose(reader);
  close(fds[0]);
}

// The picture rows as a viewer shows them, after the header line.
ViewedPicture View(const std::string& file) {
  ViewedPicture picture = ViewAnsi(file);
  // Erasing from an empty list would be undefined, and a file that could not be decoded may have
  // no rows.
  if (!picture.rows.empty()) picture.rows.erase(picture.rows.begin());
  return picture;
}

// The seed is fixed and the generator's sequence is laid down by the standard, so each call gives
// the same 200000 numbers, from 0 to 999999.
std::vector<int> Draws() {
  std::mt19937 random(13);
  std::vector<int> draws;
  for (int i = 0; i < 200000; ++i) draws.push_back(static_cast<int>(random() % 1000000));
  return draws;
}

TEST(PictureInput, ThePictureIsTheTwoStepRoutesWithTheSameDraws) {
  const std::vector<int> draws = Draws();
  for (const Input& input : Pictures()) {
    const std::string picture = ScratchDirectory() + "/" + input.name;
    WriteBytes(picture, input.bytes);
    for (const Options& options : OptionSets()) {
      SCOPED_TRACE(input.name + " -w" + std::to_string(options.view_width));
      const std::string map_text = MapOf(picture, options);
      const std::string map = ScratchDirectory() + "/M.RAW";
      WriteBytes(map, map_text);
      // The names only fill the two file arguments; the real paths go to GenerateStereogram below.
      // The options after them do count, and must be the ones the map was made with.
      std::vector<std::string> arguments{"in", "out"};
      arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
      TestProgram direct(arguments, draws);
      TestProgram two_step(arguments, draws);
      const std::string out_direct = ScratchDirectory() + "/direct.3d";
      const std::string out_two_step = ScratchDirectory() + "/two-step.3d";
      ASSERT_EQ(GenerateStereogram(direct.program, picture, out_direct), kGenerateWritten);
      ASSERT_EQ(GenerateStereogram(two_step.program, map, out_two_step), kGenerateWritten);
      const std::string file = ReadBytes(out_direct);
      EXPECT_EQ(file, ReadBytes(out_two_step));
      EXPECT_EQ(direct.random.draws(), two_step.random.draws());
      // Decoded back to depths, every copied column repeats its source:
      // the picture is that map's.
      ViewedPicture viewed = View(file);
      ASSERT_TRUE(viewed.error.empty()) << viewed.error;
      ReplayResult replay =
          ReplaySeparation(viewed, 0, Lines(map_text), options.view_width, options.separation, options.message);
      EXPECT_TRUE(replay.failure.empty()) << replay.failure;
      // A replay that compared nothing would also report no failure, so a minimum of checked
      // copies is required.
      EXPECT_GT(replay.copies_checked, 100);
      // The replay tells maps apart: against the inverted map it fails.
      std::vector<std::string> inverted_arguments = options.arguments;
      inverted_arguments.push_back("--invert");
      // MapOf looks at the arguments alone, so the zeros and the empty message here have no
      // effect; the replay gets the real values from options.
      ReplayResult wrong = ReplaySeparation(viewed, 0, Lines(MapOf(picture, Options{inverted_arguments, 0, 0, ""})),
                                            options.view_width, options.separation, options.message);
      EXPECT_FALSE(wrong.failure.empty());
    }
  }
}

// Down a pipe the picture is looked at and decoded on a thread of its own
// (so that a stop can wake it); the picture is the file's all the same.
TEST(PictureInput, APictureDownAPipeMakesThePictureTheFileMakes) {
  const std::vector<int> draws = Draws();
  const Input input = Pictures()[2];  // the JPEG
  const std::string picture = ScratchDirectory() + "/" + input.name;
  WriteBytes(picture, input.bytes);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer = FeedInPieces(fds[1], input.bytes);
  TestProgram piped({"in", "out", "-w40", "-chello77"}, draws);
  TestProgram from_file({"in", "out", "-w40", "-chello77"}, draws);
  const std::string out_piped = ScratchDirectory() + "/piped.3d";
  const std::string out_file = ScratchDirectory() + "/file.3d";
  // The result is kept and checked only after the join: an ASSERT that returned here would destroy
  // a running thread.
  const GenerateResult result = GenerateStereogram(piped.program, "/dev/fd/" + std::to_string(fds[0]), out_piped);
  writer.join();
  close(fds[0]);
  ASSERT_EQ(result, kGenerateWritten);
  ASSERT_EQ(GenerateStereogram(from_file.program, picture, out_file), kGenerateWritten);
  EXPECT_EQ(ReadBytes(out_piped), ReadBytes(out_file));
  EXPECT_EQ(piped.random.draws(), from_file.random.draws());
}

TEST(PictureInput, TheProgramMakesThePictureFromAFileAndRefusesABrokenOne) {
  const std::string picture = ScratchDirectory() + "/dome.png";
  WriteBytes(picture, Pictures()[0].bytes);
  const Options& options = OptionSets()[1];  // -w40 -chello77
  const std::vector<std::string> map = Lines(MapOf(picture, options));
  const std::string out = ScratchDirectory() + "/OUT.3D";
  const std::string zemta = ZEMTA_BINARY;
  // setsid -w runs zemta in a session without a controlling terminal, waits for it and passes on
  // its exit status. The options in the command must match set 1, from which the map was made.
  ASSERT_EQ(
      std::system(("setsid -w " + zemta + " '" + picture + "' '" + out + "' -w40 -chello77 </dev/null >/dev/null 2>&1")
                      .c_str()),
      0);
  ViewedPicture viewed = View(ReadBytes(out));
  ReplayResult replay = ReplaySeparation(viewed, 0, map, 40, 7, "HELLO77");
  EXPECT_TRUE(replay.failure.empty()) << replay.failure;
  EXPECT_GT(replay.copies_checked, 100);
  const std::string broken = ScratchDirectory() + "/broken.png";
  const std::string png = ReadBytes(picture);
  WriteBytes(broken, png.substr(0, png.size() / 2));
  // Gives the output file known contents, so that the last check can show the refused run left it
  // alone.
  WriteBytes(out, "an older picture");
  const std::string err = ScratchDirectory() + "/err";
  int status = std::system(
      ("setsid -w " + zemta + " '" + broken + "' '" + out + "' </dev/null >/dev/null 2>'" + err + "'").c_str());
  // WEXITSTATUS has a meaning only after a normal exit; any other end becomes -1 and cannot pass
  // for the expected 1.
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  EXPECT_NE(ReadBytes(err).find("ERROR: Unable to read from Input file."), std::string::npos) << ReadBytes(err);
  EXPECT_NE(ReadBytes(err).find("broken.png"), std::string::npos) << ReadBytes(err);
  // The reason is the decoder's, not a bare error number's.
  EXPECT_NE(ReadBytes(err).find("truncated"), std::string::npos) << ReadBytes(err);
  EXPECT_EQ(ReadBytes(out), "an older picture");
}

}  // namespace

namespace {

TEST(PictureInput, TheMenuMakesThePictureFromAPictureToo) {
  const std::string picture = ScratchDirectory() + "/menu-dome.png";
  WriteBytes(picture, Pictures()[0].bytes);
  // Set 0 has no arguments, so this is the map for the default settings, which the menu's program
  // also starts with; hence 79 and 12 in the replay.
  const std::string map_text = MapOf(picture, OptionSets()[0]);
  const std::string map = ScratchDirectory() + "/MENU.RAW";
  WriteBytes(map, map_text);
  const std::vector<int> draws = Draws();
  // Create (C), a key for each of the two prompts, quit (Q).
  TestProgram menu({}, draws);
  SetInputName(menu.program.settings, picture);
  SetOutputName(menu.program.settings, ScratchDirectory() + "/menu.3d");
  menu.keys.Type("CxxQ");
  RunMenu(menu.program);
  TestProgram two_step({"in", "out"}, draws);
  ASSERT_EQ(GenerateStereogram(two_step.program, map, ScratchDirectory() + "/menu-two-step.3d"), kGenerateWritten);
  const std::string file = ReadBytes(ScratchDirectory() + "/menu.3d");
  // Without this, two files that both came back empty would count as the same picture.
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file, ReadBytes(ScratchDirectory() + "/menu-two-step.3d"));
  ReplayResult replay = ReplaySeparation(View(file), 0, Lines(map_text), 79, 12);
  EXPECT_TRUE(replay.failure.empty()) << replay.failure;
  EXPECT_GT(replay.copies_checked, 100);
}

}  // namespace
