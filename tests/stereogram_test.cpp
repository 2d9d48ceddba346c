// The generator: the bytes of the picture file, the preview, the error
// boxes, and the file outcomes.
#include "generation/stereogram.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <regex>
#include <system_error>
#include <thread>
#include <vector>

#include "console/widgets.h"
#include "generation/ansi_writer.h"
#include "support/ansi_viewer.h"
#include "support/replay.h"
#include "support/scripted_random.h"
#include "support/test_program.h"

namespace {

const std::string kEsc = "\x1b";
const std::string kHeader = kEsc + "[40m" + kEsc + "[2J" + kEsc + "[1m\r\n";

struct Picture {
  std::string file;
  GenerateResult result;
};

// Generates `map` with these command-line options into a temporary file.
Picture Generate(TestProgram& t, const std::string& map) {
  TempDir dir;
  WriteFile(dir.File("map.raw"), map);
  Picture run;
  run.result = GenerateStereogram(t.program, dir.File("map.raw"), dir.File("out.3d"));
  run.file = ReadFile(dir.File("out.3d"));
  return run;
}

// The picture as a viewer shows it, from the row after the header line.
ViewedPicture View(const std::string& file) {
  if (file.rfind(kHeader, 0) != 0) return ViewedPicture{{}, "no header line"};
  ViewedPicture picture = ViewAnsi(file);
  if (!picture.rows.empty()) picture.rows.erase(picture.rows.begin());
  return picture;
}

// The file's lines without their CR LF.
std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(file.substr(start, end - start));
  if (start != file.size()) lines.push_back(file.substr(start) + "<no line end>");
  return lines;
}

TEST(Stereogram, WorkedExampleOfTheEncoding) {
  // Smoke is 15, 7, 8: the draws 1,0,0,2,0,0,2 give the colours 7,15,15,8,15,15,8.
  TestProgram t({"in", "out", "-cHELLO77", "-p6", "-w30"}, {1, 0, 0, 2, 0, 0, 2});
  Picture run = Generate(t, "\r\n");
  ASSERT_EQ(run.result, kGenerateWritten);
  std::vector<std::string> lines = Lines(run.file);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(run.file.substr(0, kHeader.size()), kHeader);
  const std::string first = kEsc + "[0m" + kEsc + "[37mH" + kEsc + "[1m" + kEsc + "[37mE" + kEsc + "[37mL" + kEsc +
                            "[30mL" + kEsc + "[37mO" + kEsc + "[37m7" + kEsc + "[30m7" + kEsc + "[0m" + kEsc + "[37mH" +
                            kEsc + "[1m" + kEsc + "[37mE";
  EXPECT_EQ(first.size(), 70u);
  EXPECT_EQ(Visible(lines[1]), Visible(first));
  EXPECT_EQ(lines[2].substr(0, 7), kEsc + "[A" + kEsc + "[9C");
  // The console shows the row in the drawn colours, the message repeating.
  EXPECT_EQ(ScreenRowText(t.screen(), 1), "HELLO77HELLO77HELLO77HELLO77HE");
  EXPECT_EQ(ScreenAttributeAt(t.screen(), 1, 1), 0x07);
  EXPECT_EQ(ScreenAttributeAt(t.screen(), 2, 1), 0x0F);
  EXPECT_EQ(ScreenAttributeAt(t.screen(), 4, 1), 0x08);
}

// The focusing marks stand at the period of the far plane: one starting
// separation apart, for every set and message length.
TEST(Stereogram, FusionMarksStandOneStartingSeparationApart) {
  struct Case {
    std::string option;
    int separation;
  };
  std::vector<Case> cases;
  for (int set = 1; set <= 12; ++set) cases.push_back({"-t" + std::to_string(set), 12});
  cases.push_back({"-cHELLO77", 7});
  cases.push_back({"-c" + std::string("ABCDEFGHIJKLMNOPQRSTUVWXY"), 20});
  cases.push_back({"-c", 1});  // an empty message draws blanks, one at a time
  for (const Case& c : cases) {
    TestProgram t({"in", "out", "-fy", "-w40", c.option});
    const std::string file = Generate(t, "0000\r\n").file;
    const std::string group = std::string(static_cast<size_t>(c.separation - 1), ' ') + "X";
    const std::string line = group + group + group + group + "\r\n";
    EXPECT_EQ(file.substr(kHeader.size(), line.size()), line) << c.option;
    // Over a flat row each mark's column repeats every S columns, as the
    // picture itself does.
    ViewedPicture picture = View(file);
    ASSERT_FALSE(picture.rows.empty()) << c.option;
    const auto& row = picture.rows.back();
    for (int x = c.separation; x < 40; ++x)
      EXPECT_EQ(row[x].character, row[x - c.separation].character) << c.option << " column " << x;
  }
}

TEST(Stereogram, EmptyMapWritesHeaderAndFusionLineOnly) {
  TestProgram plain({"in", "out"});
  EXPECT_EQ(Generate(plain, "").file, kHeader);
  // The marks stand one starting separation apart, whatever the width: the
  // far plane repeats every S columns.
  const std::string group = std::string(11, ' ') + "X";
  const std::string marks = group + group + group + group;
  for (const char* width : {"-w30", "-w79", "-w80"}) {
    TestProgram fused({"in", "out", "-fy", width});
    EXPECT_EQ(Generate(fused, "").file, kHeader + marks + "\r\n") << width;
  }
  // The default set: marks in columns 12, 24, 36 and 48, on the screen too.
  TestProgram shown({"in", "out", "-fY"});
  Generate(shown, "");
  EXPECT_EQ(ScreenRowText(shown.screen(), 1), marks);
}

// The bytes below 32 of a picture file other than CR, LF and ESC, as text;
// a picture of the standard sets has none.
std::string ControlBytes(const std::string& file) {
  std::string found;
  for (size_t i = 0; i < file.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(file[i]);
    if (c < 32 && c != '\r' && c != '\n' && c != 27) found += std::to_string(c) + " at " + std::to_string(i) + "; ";
  }
  return found;
}

// The bundled depth map, line by line.
std::vector<std::string> YinYang() { return Lines(ReadFile(std::string(ZEMTA_SOURCE_DIR) + "/data/YIN_YANG.RAW")); }

// Draws enough to make a few thousand random cells, none alike by chance.
std::vector<int> ManyDraws() {
  std::vector<int> draws;
  for (int i = 0; i < 50000; ++i) draws.push_back((i * 7919 + 13) % 251);
  return draws;
}

// Every row is decoded on its own from the run's starting S: the rows that
// end at another depth than they start (cut by the view width inside a
// raised area, raised at their end, raised at their start) leave the next
// rows as a row of their own.
TEST(Stereogram, EveryCopiedColumnRepeatsTheColumnSToItsLeft) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> map;
    int start_separation;
    std::string message;
  };
  const std::string raised_end = std::string(40, '0') + std::string(60, '7');
  const std::vector<Case> cases = {
      {"blank rows", {}, {"", "", ""}, 12, ""},
      {"step up and down", {}, {"000333000", "000333000"}, 12, ""},
      {"shape", {"-p3", "-t6"}, {"0011223344332211", "  1122  3344   ", "9"}, 12, ""},
      {"custom message", {"-cHELLO77"}, {"", "0120"}, 7, "HELLO77"},
      {"long custom message", {"-cABCDEFGHIJKLMNOPQRSTUVWXY"}, {"", ""}, 20, "ABCDEFGHIJKLMNOPQRST"},
      {"full width", {"-w80", "-s40"}, {"0123456789", "98765", ""}, 12, ""},
      {"narrow save width", {"-s25"}, {"0110", "0220"}, 12, ""},
      {"bundled map cut at width 55", {"-w55"}, YinYang(), 12, ""},
      {"bundled map cut at width 30", {"-w30", "-s25"}, YinYang(), 12, ""},
      {"bundled map cut at width 50, a message", {"-w50", "-cHELLO77"}, YinYang(), 7, "HELLO77"},
      {"bundled map whole at width 79", {}, YinYang(), 12, ""},
      {"lines starting raised", {}, {"5", "9999000", "3", "", "5"}, 12, ""},
      {"lines ending raised", {}, {raised_end, raised_end, "", "0000"}, 12, ""},
      {"line raised to the end of a full row", {"-w80"}, {"0" + std::string(99, '7'), ""}, 12, ""},
      {"line falling from its start to its end", {"-t2"}, {"9876543210", "9", "0"}, 12, ""},
      {"letters in the map", {"-s255"}, {"0zz0", "0z", "0", "z0z0z0", "0ab0", "0000"}, 12, ""},
      {"message with a 0 to 9 edge", {"-cHELLO77"}, {"9", "09", "0990", "0000"}, 7, "HELLO77"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments{"in", "out"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    TestProgram t(arguments, ManyDraws());
    std::string map;
    for (const std::string& line : c.map) map += line + "\r\n";
    Picture run = Generate(t, map);
    ASSERT_EQ(run.result, kGenerateWritten);
    EXPECT_EQ(ControlBytes(run.file), "");
    ViewedPicture picture = View(run.file);
    ASSERT_EQ(picture.error, "");
    EXPECT_EQ(picture.rows.size(), c.map.size());
    ReplayResult replay =
        ReplaySeparation(picture, 0, c.map, t.program.settings.view_width, c.start_separation, c.message);
    EXPECT_EQ(replay.failure, "");
    EXPECT_GT(replay.copies_checked, 0);
  }
}

TEST(Stereogram, EveryRowStartsFromTheStartingSeparation) {
  // "000333000": d = -3 at map column 4, S becomes 9, column 15 copies
  // column 6; d = 3 at map column 7 brings S back to 12.
  std::vector<int> values;
  for (int i = 0; i < 2000; ++i) values.push_back(i % 9);
  TestProgram t({"in", "out"}, values);
  Picture run = Generate(t, "000333000\r\n");
  ViewedPicture picture = View(run.file);
  const auto& row = picture.rows.at(0);
  EXPECT_EQ(row[15].character, row[6].character);
  EXPECT_EQ(row[19].character, row[7].character);
  // A row starting with 5 ends with S at 17; the next rows start at 12
  // again, a 12-column strip and then copies to the end, and so does a row
  // after one whose right end the view cuts inside a raised area.
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string first_line;
    int separation;
  };
  const Case cases[] = {
      {"starts raised", {}, "5", 12},
      {"cut raised", {}, std::string(30, '0') + std::string(70, '4'), 12},
      {"cut raised, a message", {"-cHELLO77"}, std::string(30, '0') + std::string(70, '4'), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments{"in", "out"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    TestProgram u(arguments, ManyDraws());
    ViewedPicture after = View(Generate(u, c.first_line + "\r\n\r\n\r\n").file);
    ASSERT_EQ(after.rows.size(), 3u);
    for (int r = 1; r <= 2; ++r) {
      for (int x = c.separation; x < 79; ++x) {
        EXPECT_EQ(after.rows[r][x].character, after.rows[r][x - c.separation].character) << r << "," << x;
        EXPECT_EQ(after.rows[r][x].colour, after.rows[r][x - c.separation].colour) << r << "," << x;
      }
    }
  }
}

// Where S falls to 0 or below, a copy reads a cell not made yet in its row:
// in a run's first row that is a blank in the palette's first colour, in
// every run, however the row was left by the run before.
TEST(Stereogram, ACellNotMadeYetIsABlankInThePalettesFirstColour) {
  // Smoke is 15, 7, 8; ALPHA has no blank. "0z": at column 13 "z" lies 74
  // above "0", S becomes -62, and the cell copies column 75.
  TestProgram t({"in", "out", "-p6", "-t2", "-w80", "-s255"}, ManyDraws());
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Picture picture = Generate(t, "0z\r\n" + std::string(80, '0') + "\r\n");
    ASSERT_EQ(picture.result, kGenerateWritten);
    EXPECT_EQ(ControlBytes(picture.file), "");
    ViewedPicture viewed = View(picture.file);
    ASSERT_EQ(viewed.rows.size(), 2u);
    EXPECT_EQ(viewed.rows[0][13].character, ' ');
    EXPECT_EQ(viewed.rows[0][13].colour, 15);
    EXPECT_EQ(ScreenCharAt(t.screen(), 14, 1), ' ');
    EXPECT_EQ(ScreenAttributeAt(t.screen(), 14, 1), 0x0F);
    // The second row made every column, 75 included: a row that did not
    // start blank in the next run, in the same memory, would show it.
    EXPECT_NE(viewed.rows[1][75].character, ' ');
  }
}

TEST(Stereogram, LinesAreSplitBeforeTheSaveWidth) {
  TestProgram t({"in", "out", "-s25"});
  Picture run = Generate(t, "0\r\n0\r\n");
  std::vector<std::string> lines = Lines(run.file);
  ASSERT_GT(lines.size(), 10u);
  int continuations = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 24u) << "line " << i;
    if (lines[i].rfind(kEsc + "[A" + kEsc + "[", 0) == 0) ++continuations;
  }
  EXPECT_EQ(continuations, static_cast<int>(lines.size()) - 3);
  // The picture still reads whole.
  ViewedPicture picture = View(run.file);
  EXPECT_EQ(ReplaySeparation(picture, 0, {"0", "0"}, 79, 12).failure, "");
}

TEST(Stereogram, SplitOnTheLastColumnLeavesOnlyTheCursorMoves) {
  // Width 30, save width 190: the threshold 180 is reached after column 29
  // (30 columns of 6 bytes); the colours never change brightness here.
  TestProgram t({"in", "out", "-w30", "-s190", "-p6"}, std::vector<int>(100, 1));
  Picture run = Generate(t, "\r\n");
  std::vector<std::string> lines = Lines(run.file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], kEsc + "[A" + kEsc + "[30C");
}

TEST(Stereogram, FullWidthRowsStartByMovingUp) {
  TestProgram t({"in", "out", "-w80", "-s255"});
  Picture run = Generate(t, "\r\n\r\n\r\n");
  const std::regex continuation("^\x1b\\[A\x1b\\[[0-9]+C.*");
  int row_starts_moving_up = 0, rows = 0;
  for (const std::string& line : Lines(run.file)) {
    if (std::regex_match(line, continuation)) continue;
    ++rows;
    if (line.rfind(kEsc + "[A", 0) == 0) ++row_starts_moving_up;
  }
  EXPECT_EQ(rows, 4);  // the header and three rows
  EXPECT_EQ(row_starts_moving_up, 2);
  EXPECT_EQ(View(run.file).rows.size(), 3u);
  // No console line end: the three rows fill rows 1..3 by wrapping.
  for (int row = 1; row <= 3; ++row) EXPECT_NE(ScreenCharAt(t.screen(), 80, row), ' ');
  EXPECT_EQ(ScreenRowText(t.screen(), 4), "");
}

TEST(Stereogram, DepthMapLineEnds) {
  // CR, CR LF and a bare LF each end a line; character 26 ends the file.
  struct Case {
    const char* map;
    int rows;
  };
  const Case cases[] = {
      {"0\r\n1\r\n", 2},
      {"0\r1\r", 2},
      {"0\n1\n", 2},
      {"0\r\n\n1", 3},
      {"0\r\r\n1", 3},
      {"0\x1a"
       "1\r\n",
       1},
      {"\x1a", 0},
      {"", 0},
      {"no end", 1},
      {"\n", 1},
      {"0\n\r1", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Visible(c.map));
    TestProgram t({"in", "out", "-w30"});
    Picture run = Generate(t, c.map);
    EXPECT_EQ(static_cast<int>(View(run.file).rows.size()), c.rows);
  }
}

TEST(Stereogram, ErrorBoxesStandOnTheBottomRowsWithTheFileAndTheReason) {
  TestProgram t({"in", "out"});
  TempDir dir;
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  const GenerateResult result = GenerateStereogram(t.program, "missing.raw", "out.3d");
  ASSERT_EQ(chdir(here), 0);
  EXPECT_EQ(result, kGenerateFailed);
  EXPECT_FALSE(FileExists(dir.File("out.3d")));
  // The longer line, "missing.raw: No such file or directory", 38
  // characters, makes the box: columns 20..62, rows 22..25, each line
  // centred. Around it the black area's border, drawn black on black, is
  // invisible; its corner at the end of the screen moves it up a row.
  auto bar = [](int n) {
    std::string line;
    for (int i = 0; i < n; ++i) line += "═";
    return line;
  };
  const std::string side = "║" + std::string(18, ' ');
  EXPECT_EQ(ScreenRowText(t.screen(), 22), " " + bar(18) + "╔" + bar(41) + "╗" + bar(17));
  EXPECT_EQ(ScreenRowText(t.screen(), 23),
            side + "║   ERROR: Unable to Open Input file.     ║" + std::string(17, ' ') + "║");
  EXPECT_EQ(ScreenRowText(t.screen(), 24),
            side + "║ missing.raw: No such file or directory  ║" + std::string(17, ' ') + "║");
  EXPECT_EQ(ScreenRowText(t.screen(), 25), " " + bar(18) + "╚" + bar(41) + "╝" + bar(17));
  EXPECT_EQ(ScreenAttributeAt(t.screen(), 19, 23), 0x00);
  EXPECT_EQ(ScreenAttributeAt(t.screen(), 20, 22), 0x4F);
  EXPECT_EQ(ScreenAttributeAt(t.screen(), 62, 25), 0x4F);
  EXPECT_EQ(ScreenAttributeAt(t.screen(), 63, 24), 0x00);
  EXPECT_EQ(t.keys.bells(), 1);
  EXPECT_EQ(t.keys.keys_read(), 1u);
  EXPECT_EQ(CurrentAttribute(t.console()), 0x0F);
  // Someone saw the box: the line waits for the standard error.
  const std::string notice = "ERROR: Unable to Open Input file. (missing.raw: No such file or directory)";
  EXPECT_EQ(t.keys.notices(), std::vector<std::string>{notice});
  EXPECT_EQ(t.program.console.held_notices, std::vector<std::string>{notice});

  // A long name keeps its end, the reason in full; the standard error
  // gets the whole name.
  WriteFile(dir.File("map.raw"), "0\r\n");
  TestProgram u({"in", "out"});
  const std::string deep = dir.path + "/" + std::string(90, 'd') + "/out.3d";
  EXPECT_EQ(GenerateStereogram(u.program, dir.File("map.raw"), deep), kGenerateFailed);
  const std::string shown = "..." + deep.substr(deep.size() - 45) + ": No such file or directory";
  ASSERT_EQ(shown.size(), 75u);
  const std::string margin(22, ' ');
  EXPECT_EQ(ScreenRowText(u.screen(), 23), "║" + margin + "ERROR: Unable to Open Output file." + margin + "║");
  EXPECT_EQ(ScreenRowText(u.screen(), 24), "║ " + shown + "  ║");
  EXPECT_EQ(u.program.console.held_notices,
            std::vector<std::string>{"ERROR: Unable to Open Output file. (" + deep + ": No such file or directory)"});

  // Where nobody sees the screen the notice goes out at once, and nothing
  // is held for later.
  TestProgram v({"in", "out"});
  v.keys.SetInteractive(false);
  EXPECT_EQ(GenerateStereogram(v.program, "-", deep), kGenerateFailed);
  EXPECT_EQ(v.keys.notices().size(), 1u);
  EXPECT_TRUE(v.program.console.held_notices.empty());
}

TEST(Stereogram, SuccessBoxAndTheCompletionPrompt) {
  TestProgram t({"in", "out"});
  TempDir dir;
  WriteFile(dir.File("map.raw"), "0\r\n");
  t.keys.Type(std::string("\0\x48", 2));  // a cursor key answers both waits
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  GenerateResult result = GenerateStereogram(t.program, "map.raw", "out.3d");
  ASSERT_EQ(chdir(here), 0);
  ASSERT_EQ(result, kGenerateWritten);
  EXPECT_EQ(t.keys.remaining(), 0u);
  EXPECT_EQ(t.keys.overruns(), 0);
  EXPECT_EQ(ScreenRowText(t.screen(), 25), "");
  // "OUT.3D successfully saved.  Press Any Key..." is 44 characters: box 17..65.
  EXPECT_EQ(ScreenRowText(t.screen(), 23).substr(0, 16), std::string(16, ' '));
  EXPECT_NE(ScreenRowText(t.screen(), 23).find("║ OUT.3D successfully saved.  Press Any Key...  ║"), std::string::npos);
  EXPECT_EQ(ScreenAttributeAt(t.screen(), 19, 23), 0x1F);
}

TEST(Stereogram, AWriteFailureIsNeverReportedAsSuccess) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TestProgram t({"in", "out"});
  TempDir dir;
  WriteFile(dir.File("map.raw"), "0\r\n1\r\n");
  EXPECT_EQ(GenerateStereogram(t.program, dir.File("map.raw"), "/dev/full"), kGenerateFailed);
  EXPECT_NE(ScreenText(t.screen()).find("ERROR: Unable to write to Output file."), std::string::npos);
  EXPECT_EQ(ScreenText(t.screen()).find("successfully saved"), std::string::npos);
  EXPECT_EQ(ScreenText(t.screen()).find("Press Any Key to Continue"), std::string::npos);
}

// A picture of several blocks and several chunks of rows, written on the
// writer's thread while the program's thread draws: the first block that
// fails brings up the one error box, and the picture stops there.
TEST(Stereogram, AWriteFailureIsReportedOnceAndStopsThePicture) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TestProgram t({"in", "out"});
  TempDir dir;
  std::string map;
  for (int row = 0; row < 5000; ++row) map += "0000011112222233333444443333322222111110000\r\n";
  WriteFile(dir.File("map.raw"), map);
  // The same picture on a file that takes it: how many blocks it makes.
  ASSERT_EQ(GenerateStereogram(t.program, dir.File("map.raw"), dir.File("out.3d")), kGenerateWritten);
  const size_t size = ReadFile(dir.File("out.3d")).size();
  const size_t writes = size / kAnsiBlock + (size % kAnsiBlock != 0 ? 1 : 0);
  ASSERT_GE(writes, 3u);
  const int answered = t.keys.overruns();  // the two end prompts

  EXPECT_EQ(GenerateStereogram(t.program, dir.File("map.raw"), "/dev/full"), kGenerateFailed);
  // The scripted keys answer each error box's key wait: one box.
  EXPECT_EQ(t.keys.overruns() - answered, 1);
  EXPECT_EQ(t.keys.bells(), 1);
  EXPECT_NE(ScreenText(t.screen()).find("ERROR: Unable to write to Output file."), std::string::npos);
  EXPECT_EQ(ScreenText(t.screen()).find("successfully saved"), std::string::npos);
}

// Where the system can make no thread the rows are made, written and drawn
// on the program's thread a chunk at a time, into the same picture and the
// same screen. In the child process a thread's stack does not fit in the
// address space left. (Not under the sanitizers, whose shadow memory needs room.)
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(StereogramDeathTest, WithoutThreadsThePictureAndScreenAreTheSame) {
  std::mt19937 random(11);
  std::vector<int> values(1000000);
  for (int& v : values) v = static_cast<int>(random() % 1000);
  std::string map;
  for (int row = 0; row < 5000; ++row) {
    for (int c = 0; c < 70; ++c) map += static_cast<char>('0' + ((c / 9 + row / 13) % 5));
    map += row % 7 == 3 ? "\n" : "\r\n";
  }
  TempDir dir;
  WriteFile(dir.File("map.raw"), map);
  TestProgram threaded({"in", "out", "-w80", "-s60"}, values);
  ASSERT_EQ(GenerateStereogram(threaded.program, dir.File("map.raw"), dir.File("out.3d")), kGenerateWritten);
  const std::string file = ReadFile(dir.File("out.3d"));
  const std::string screen = ScreenText(threaded.screen());

  EXPECT_EXIT(
      {
        TestProgram alone({"in", "out", "-w80", "-s60"}, values);
        // New threads ask for a stack of 1 GiB, which the address space
        // left to the process cannot hold.
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, size_t{1} << 30);
        if (pthread_setattr_default_np(&attributes) != 0) _exit(3);
        std::ifstream status("/proc/self/status");
        long size_kib = 0;
        for (std::string line; std::getline(status, line);) {
          if (line.rfind("VmSize:", 0) == 0) size_kib = std::stol(line.substr(7));
        }
        struct rlimit limit;
        getrlimit(RLIMIT_AS, &limit);
        const rlim_t unlimited = limit.rlim_cur;
        limit.rlim_cur = static_cast<rlim_t>(size_kib + 64 * 1024) * 1024;
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
        bool no_thread = false;
        try {
          std::thread([] {}).join();
        } catch (const std::system_error&) {
          no_thread = true;
        }
        if (!no_thread) _exit(4);
        GenerateResult result = GenerateStereogram(alone.program, dir.File("map.raw"), dir.File("out.3d"));
        limit.rlim_cur = unlimited;
        setrlimit(RLIMIT_AS, &limit);
        if (result != kGenerateWritten) _exit(5);
        if (ReadFile(dir.File("out.3d")) != file) _exit(6);
        if (ScreenText(alone.screen()) != screen) _exit(7);
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}
#endif

TEST(Stereogram, OutputThatIsTheInputIsRefused) {
  TestProgram t({"in", "out"});
  TempDir dir;
  WriteFile(dir.File("map.raw"), "0123\r\n");
  ASSERT_EQ(symlink(dir.File("map.raw").c_str(), dir.File("link.raw").c_str()), 0);
  for (const std::string& output : {dir.File("map.raw"), dir.File("link.raw"), dir.path + "/./map.raw"}) {
    EXPECT_EQ(GenerateStereogram(t.program, dir.File("map.raw"), output), kGenerateFailed);
    EXPECT_EQ(ReadFile(dir.File("map.raw")), "0123\r\n");
    EXPECT_NE(ScreenRowText(t.screen(), 23).find("ERROR: Unable to Open Output file."), std::string::npos);
    EXPECT_NE(ScreenRowText(t.screen(), 24).find(output + ": it is the input file"), std::string::npos);
  }
}

TEST(Stereogram, NamesAreUsedWhole) {
  TestProgram t({"in", "out"});
  TempDir dir;
  // Two names that agree in their first 79 characters must stay two files.
  std::string stem = dir.path + "/" + std::string(100, 'n');
  WriteFile(stem + "-map", "0\r\n");
  WriteFile(stem + "-other", "keep");
  EXPECT_EQ(GenerateStereogram(t.program, stem + "-map", stem + "-out"), kGenerateWritten);
  EXPECT_EQ(ReadFile(stem + "-other"), "keep");
  EXPECT_EQ(ReadFile(stem + "-out").substr(0, kHeader.size()), kHeader);
  // The long name is shortened in its middle so that the success box fits.
  std::string row = ScreenRowText(t.screen(), 23);
  EXPECT_EQ(row.substr(0, 5), "║ /");
  EXPECT_NE(row.find("N-OUT successfully saved.  Press Any Key...  ║"), std::string::npos) << row;
  EXPECT_NE(row.find("..."), std::string::npos);
}

TEST(Stereogram, InputNameMatchesIgnoringCase) {
  TestProgram t({"in", "out"});
  TempDir dir;
  WriteFile(dir.File("yin_yang.raw"), "0\r\n");
  EXPECT_EQ(GenerateStereogram(t.program, dir.File("YIN_YANG.RAW"), dir.File("out.3d")), kGenerateWritten);
}

TEST(Stereogram, HostileSeparationsStayInsideTheRow) {
  // Letters rise far above the digits: S goes to 0 and below. An empty
  // custom message draws blanks.
  TestProgram t({"in", "out", "-s255"});
  Picture run = Generate(t, "0zz0\r\n0z\r\n0\r\nz0z0z0\r\n");
  EXPECT_EQ(run.result, kGenerateWritten);
  EXPECT_EQ(View(run.file).error, "");
  TestProgram empty({"in", "out", "-c"});
  ASSERT_EQ(empty.program.charset.count, 0);
  Picture blank = Generate(empty, "0\r\n0110\r\n");
  EXPECT_EQ(blank.result, kGenerateWritten);
  ViewedPicture picture = View(blank.file);
  for (const auto& row : picture.rows)
    for (int x = 0; x < 79; ++x) EXPECT_EQ(row[x].character, ' ');
}

// A message reaching the generator with control bytes in it (the command
// line refuses them before that, the menu never takes them) is made of its
// other letters: no cell of the file or the screen holds a control byte.
TEST(Stereogram, ControlBytesOfAMessageNeverReachACell) {
  TestProgram t({"in", "out",
                 std::string("-c\x1b\a\b\r\nA\x1a\x7f"
                             "B")});
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.program.charset.chars), 2), "AB");
  ASSERT_EQ(t.program.charset.count, 2);
  Picture run = Generate(t, "0\r\n0\r\n");
  ASSERT_EQ(run.result, kGenerateWritten);
  ViewedPicture picture = View(run.file);
  ASSERT_EQ(picture.error, "");
  ASSERT_EQ(picture.rows.size(), 2u);
  for (const auto& row : picture.rows) {
    for (int x = 0; x < 79; ++x) EXPECT_TRUE(row[x].character == 'A' || row[x].character == 'B') << x;
  }
  for (int column = 1; column <= 79; ++column) {
    const uint8_t code = ScreenCharAt(t.screen(), column, 1);
    EXPECT_TRUE(code == 'A' || code == 'B') << column;
  }
  EXPECT_EQ(t.keys.bells(), 0);
}

}  // namespace
