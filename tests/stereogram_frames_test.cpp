// Frame maps made into ANSImations: the file split where the cursor goes
// home, every frame decoded against its own map, the blanking below a
// shorter frame, --steady's repeated strip, the refusals and the SAUCE
// record of a moving picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generation/stereogram.h"
#include "sauce/sauce.h"
#include "support/ansi_viewer.h"
#include "support/replay.h"
#include "support/test_program.h"

namespace {

using Map = std::vector<std::string>;

const std::string kHome = "\x1b[H";
// What a frame after the first starts with, after the cursor home: the
// header line's end and the colours of the header.
const std::string kFrameHeader = kHome + "\r\n\x1b[0m\x1b[1m";
const std::string kEraseBelow = "\x1b[J";

// A plateau at depth 3, 16 columns wide, `shift` columns in from the left,
// over every row but the first and the last of a frame `rows` tall.
Map PlateauFrame(int rows, int shift) {
  Map frame;
  for (int r = 0; r < rows; ++r) {
    std::string line(60, '0');
    if (r > 0 && r < rows - 1) line.replace(static_cast<size_t>(shift), 16, 16, '3');
    frame.push_back(line);
  }
  return frame;
}

// The frames as one map: every line ended by `end`, a form feed line after
// every frame but the last, and after the last too when `break_at_end`.
std::string FrameMapText(const std::vector<Map>& frames, const std::string& end, bool break_at_end = false) {
  std::string text;
  for (size_t f = 0; f < frames.size(); ++f) {
    for (const std::string& line : frames[f]) text += line + end;
    if (f + 1 < frames.size() || break_at_end) text += "\f" + end;
  }
  return text;
}

struct Made {
  GenerateResult result;
  std::string file;  // empty when no file was left
  std::string screen;
};

Made MakeFromText(const std::string& map_text, const std::vector<std::string>& options) {
  std::vector<std::string> arguments{"in", "out"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  TestProgram t(arguments);
  TempDir dir;
  WriteFile(dir.File("map.raw"), map_text);
  Made made;
  made.result = GenerateStereogram(t.program, dir.File("map.raw"), dir.File("out.3d"));
  if (FileExists(dir.File("out.3d"))) made.file = ReadFile(dir.File("out.3d"));
  made.screen = ScreenText(t.screen());
  return made;
}

// The file's pieces, each beginning where the cursor goes home (the first
// at the file's start).
std::vector<std::string> SplitAtHome(const std::string& file) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t at; (at = file.find(kHome, start + 1)) != std::string::npos; start = at) {
    pieces.push_back(file.substr(start, at - start));
  }
  pieces.push_back(file.substr(start));
  return pieces;
}

// The frame's picture rows, the header line left out, and whether the
// piece ended by blanking the screen below its last row.
ViewedPicture ViewPiece(std::string piece, bool& erased_below) {
  erased_below = piece.size() >= kEraseBelow.size() &&
                 piece.compare(piece.size() - kEraseBelow.size(), kEraseBelow.size(), kEraseBelow) == 0;
  if (erased_below) piece.resize(piece.size() - kEraseBelow.size());
  if (piece.compare(0, kHome.size(), kHome) == 0) piece.erase(0, kHome.size());
  ViewedPicture picture = ViewAnsi(piece);
  if (!picture.rows.empty()) picture.rows.erase(picture.rows.begin());
  return picture;
}

TEST(StereogramFrames, EveryFrameDecodesToItsOwnMapWhateverTheLineEnds) {
  // Frames of different heights, the plateau moving right; the second and
  // the fourth are shorter than the frame before them.
  const std::vector<Map> frames = {PlateauFrame(6, 2), PlateauFrame(4, 10), PlateauFrame(24, 18), PlateauFrame(1, 26),
                                   PlateauFrame(9, 34)};
  const struct {
    const char* name;
    std::string end;
    bool break_at_end;
    std::vector<std::string> options;
    int width;
  } cases[] = {
      {"CR LF", "\r\n", false, {}, 80},
      {"LF, a break at the end", "\n", true, {}, 80},
      {"CR, steady, 79 columns", "\r", false, {"--steady"}, 79},
      {"CR LF, 40 columns, steady, a break at the end", "\r\n", true, {"--steady"}, 40},
      {"LF, 55 columns, the default save width", "\n", false, {"-s79"}, 55},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> options = {"--seed", "7", "-s255", "-w" + std::to_string(c.width)};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const Made made = MakeFromText(FrameMapText(frames, c.end, c.break_at_end), options);
    ASSERT_EQ(made.result, kGenerateWritten);
    const std::vector<std::string> pieces = SplitAtHome(made.file);
    ASSERT_EQ(pieces.size(), frames.size());
    EXPECT_EQ(pieces[0].substr(0, 15), "\x1b[40m\x1b[2J\x1b[1m\r\n");
    for (size_t f = 0; f < frames.size(); ++f) {
      SCOPED_TRACE("frame " + std::to_string(f + 1));
      // After a frame of 24 rows, whose rows split into file lines took the
      // screen past its last line, a frame first blanks the screen.
      if (f > 0) {
        const std::string header =
            frames[f - 1].size() == 24 ? kHome + kEraseBelow + kFrameHeader.substr(kHome.size()) : kFrameHeader;
        EXPECT_EQ(pieces[f].substr(0, header.size()), header);
      }
      bool erased = false;
      const ViewedPicture picture = ViewPiece(pieces[f], erased);
      ASSERT_EQ(picture.error, "");
      // A frame blanks below itself only when the one before was taller.
      const bool shorter = f > 0 && frames[f].size() < frames[f - 1].size();
      EXPECT_EQ(erased, shorter);
      ASSERT_EQ(picture.rows.size(), frames[f].size());
      const ReplayResult replay = ReplaySeparation(picture, 0, frames[f], c.width, 12);
      EXPECT_EQ(replay.failure, "");
      EXPECT_GT(replay.copies_checked, 0);
      const DecodedDepths decoded = DecodeDepths(picture, 0, frames[f], c.width, 12);
      EXPECT_EQ(decoded.failure, "");
      // Where the plateau is in view, it is read raised.
      const bool in_view = frames[f].size() > 2 && 12 + frames[f][1].find('3') + 16 <= static_cast<size_t>(c.width);
      if (in_view) {
        EXPECT_GT(decoded.raised_cells, 0);
      }
    }
  }
}

// The cells of a frame's rows, as (character, colour) per column.
std::vector<std::vector<std::pair<int, int>>> Cells(const ViewedPicture& picture) {
  std::vector<std::vector<std::pair<int, int>>> rows;
  for (const auto& row : picture.rows) {
    rows.emplace_back();
    for (const ViewedCell& cell : row) rows.back().emplace_back(cell.character, cell.colour);
  }
  return rows;
}

TEST(StereogramFrames, SteadyFramesRepeatTheCellsWhereTheDepthStays) {
  // Two frames alike in their first three rows; below them the plateau
  // moves. Steady, the three rows and the cells left of the plateau in the
  // row where it starts are the same drawn cells; otherwise fresh.
  Map first(8, std::string(60, '0'));
  Map second = first;
  for (int r = 3; r < 8; ++r) {
    first[r].replace(30, 10, 10, '4');
    second[r].replace(34, 10, 10, '4');
  }
  for (const bool steady : {true, false}) {
    SCOPED_TRACE(steady ? "steady" : "fresh");
    std::vector<std::string> options = {"--seed", "11"};
    if (steady) options.push_back("--steady");
    const Made made = MakeFromText(FrameMapText({first, second, first}, "\r\n"), options);
    ASSERT_EQ(made.result, kGenerateWritten);
    const std::vector<std::string> pieces = SplitAtHome(made.file);
    ASSERT_EQ(pieces.size(), 3u);
    bool erased = false;
    const auto one = Cells(ViewPiece(pieces[0], erased));
    const auto two = Cells(ViewPiece(pieces[1], erased));
    const auto three = Cells(ViewPiece(pieces[2], erased));
    ASSERT_EQ(one.size(), 8u);
    ASSERT_EQ(two.size(), 8u);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(one[r] == two[r], steady) << "row " << r;
    const std::vector<std::pair<int, int>> left_one(one[3].begin(), one[3].begin() + 30);
    const std::vector<std::pair<int, int>> left_two(two[3].begin(), two[3].begin() + 30);
    EXPECT_EQ(left_one == left_two, steady);
    // The same map again: the same frame, steady; fresh dots otherwise.
    EXPECT_EQ(one == three, steady);
  }
}

TEST(StereogramFrames, AStillMapWithABreakAtItsEndIsTheStillPicture) {
  const Map map = PlateauFrame(30, 5);
  const Made still = MakeFromText(FrameMapText({map}, "\r\n"), {"--seed", "3", "--title", "T"});
  const Made ended = MakeFromText(FrameMapText({map}, "\r\n", true), {"--seed", "3", "--title", "T"});
  ASSERT_EQ(still.result, kGenerateWritten);
  EXPECT_EQ(ended.result, kGenerateWritten);
  // The records differ at most in the date, made anew each time.
  ASSERT_GT(still.file.size(), kSauceRecordSize);
  EXPECT_EQ(ended.file.substr(0, ended.file.size() - 128), still.file.substr(0, still.file.size() - 128));
  EXPECT_EQ(still.file.find(kHome), std::string::npos);
}

TEST(StereogramFrames, RefusedFramesNameTheFrameAndLeaveNoFile) {
  const std::string blank = std::string(40, '0') + "\r\n";
  auto rows = [&blank](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += blank;
    return text;
  };
  const std::string brk = "\f\r\n";
  const struct {
    const char* name;
    std::string map;
    std::string reason;
  } cases[] = {
      {"a first frame too tall", rows(30) + brk + rows(3), "frame 1 has 30 rows; a frame has at most 24"},
      {"a later frame too tall", rows(3) + brk + rows(24) + brk + rows(25),
       "frame 3 has 25 rows; a frame has at most 24"},
      {"a break first", brk + rows(3), "frame 1 has no rows"},
      {"two breaks in a row", rows(3) + brk + brk + rows(3), "frame 2 has no rows"},
      {"two breaks at the end", rows(3) + brk + brk, "frame 2 has no rows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Made made = MakeFromText(c.map, {});
    EXPECT_EQ(made.result, kGenerateFailed);
    EXPECT_EQ(made.file, "");
    EXPECT_NE(made.screen.find(c.reason), std::string::npos) << made.screen;
  }
}

TEST(StereogramFrames, FrameEndsKeepToTheSaveWidth) {
  // A frame's last row shares its file line with the cursor home and the
  // blanking that follow it: the line still keeps to the save width, at the
  // narrowest too, whatever the view width. Frames of 24 rows move the
  // screen up (all but the narrowest pictures split their rows), so the
  // frames after them blank it.
  const std::vector<Map> frames = {PlateauFrame(24, 2), PlateauFrame(10, 6), PlateauFrame(24, 10), PlateauFrame(5, 14)};
  const std::string map = FrameMapText(frames, "\r\n");
  for (const int save_width : {25, 26, 40, 79, 255}) {
    for (const int view_width : {30, 79, 80}) {
      for (const bool marks : {false, true}) {
        SCOPED_TRACE("-s" + std::to_string(save_width) + " -w" + std::to_string(view_width) + (marks ? " -fy" : ""));
        std::vector<std::string> options = {"--seed", "5", "-s" + std::to_string(save_width),
                                            "-w" + std::to_string(view_width)};
        if (marks) options.push_back("-fy");
        const Made made = MakeFromText(map, options);
        ASSERT_EQ(made.result, kGenerateWritten);
        ASSERT_EQ(SplitAtHome(made.file).size(), frames.size());
        const std::string marks_line = FusionLine(12, view_width);
        size_t start = 0;
        for (size_t end; start < made.file.size(); start = end + 2) {
          end = std::min(made.file.find("\r\n", start), made.file.size());
          const std::string line = made.file.substr(start, end - start);
          if (marks && line.find(marks_line) != std::string::npos) continue;
          ASSERT_LE(static_cast<int>(line.size()), save_width - 1) << "line at byte " << start;
        }
      }
    }
  }
}

TEST(StereogramFrames, TheRecordOfSeveralFramesIsAnAnimationOneFrameHigh) {
  const struct {
    const char* name;
    std::vector<Map> frames;
    std::vector<std::string> options;
    int file_type;
    int lines;
  } cases[] = {
      {"still", {PlateauFrame(30, 4)}, {}, kSauceFileTypeAnsi, 31},
      {"three frames",
       {PlateauFrame(5, 4), PlateauFrame(12, 8), PlateauFrame(7, 12)},
       {},
       kSauceFileTypeAnsimation,
       13},
      {"with the marks", {PlateauFrame(5, 4), PlateauFrame(3, 8)}, {"-fy"}, kSauceFileTypeAnsimation, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> options = {"--title", "moving"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const Made made = MakeFromText(FrameMapText(c.frames, "\r\n"), options);
    ASSERT_EQ(made.result, kGenerateWritten);
    SauceRecord record;
    uint64_t content = 0;
    ASSERT_TRUE(SauceRead(reinterpret_cast<const uint8_t*>(made.file.data()), made.file.size(), made.file.size(),
                          &record, &content));
    EXPECT_EQ(record.file_type, c.file_type);
    EXPECT_EQ(record.tinfo[0], 80);
    EXPECT_EQ(record.tinfo[1], c.lines);
    EXPECT_EQ(record.title, "moving");
  }
}

}  // namespace
