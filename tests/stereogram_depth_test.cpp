// What a viewer sees: pictures decoded back against their maps. Every cell
// the generator copies repeats the cell its map's separation to the left,
// and where the map is level the separation read off the cells alone
// gives the map's depth, wherever the depth stands in its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "generation/stereogram.h"
#include "support/ansi_viewer.h"
#include "support/replay.h"
#include "support/test_program.h"

namespace {

using Map = std::vector<std::string>;

// A raised plateau at depth 3 touching the left edge, over the rows
// between background rows.
Map Plateau() {
  Map map(4, std::string(66, '0'));
  for (int r = 0; r < 8; ++r) map.push_back(std::string(20, '3') + std::string(46, '0'));
  map.insert(map.end(), 3, std::string(66, '0'));
  return map;
}

// Depth rising by one every 11 columns, each row starting one step higher
// than the one above: from 0 up to 9.
Map Ramp() {
  Map map;
  for (int r = 0; r < 5; ++r) {
    std::string line;
    for (int c = 0; c < 66; ++c) line += static_cast<char>('0' + std::min(9, r + c / 11));
    map.push_back(line);
  }
  return map;
}

// A dome, half a sphere: 5 at its top, 0 at its rim and in the background.
Map Dome() {
  Map map;
  for (int r = 0; r < 21; ++r) {
    std::string line;
    for (int c = 0; c < 66; ++c) {
      const double dx = (c - 33) / 25.0, dy = (r - 10) / 10.0;
      const double height = 5 * std::sqrt(std::max(0.0, 1 - dx * dx - dy * dy));
      line += static_cast<char>('0' + static_cast<int>(std::lround(height)));
    }
    map.push_back(line);
  }
  return map;
}

Map BundledMap() {
  const std::string text = ReadFile(std::string(ZEMTA_SOURCE_DIR) + "/data/YIN_YANG.RAW");
  Map map;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    map.push_back(text.substr(start, end - start));
  return map;
}

// The picture as a viewer shows it, without the header line.
ViewedPicture MakePicture(const std::vector<std::string>& options, const Map& map, int seed) {
  std::vector<std::string> arguments{"in", "out", "--seed", std::to_string(seed)};
  arguments.insert(arguments.end(), options.begin(), options.end());
  TestProgram t(arguments);
  TempDir dir;
  std::string text;
  for (const std::string& line : map) text += line + "\r\n";
  WriteFile(dir.File("map.raw"), text);
  if (GenerateStereogram(t.program, dir.File("map.raw"), dir.File("out.3d")) != kGenerateWritten) {
    return ViewedPicture{{}, "not written"};
  }
  ViewedPicture picture = ViewAnsi(ReadFile(dir.File("out.3d")));
  if (!picture.rows.empty()) picture.rows.erase(picture.rows.begin());
  return picture;
}

struct MapCase {
  const char* name;
  Map map;
  int raised_in_view;  // the narrowest view that shows raised cells to read
};

struct SettingsCase {
  const char* name;
  std::vector<std::string> options;
  int separation;  // S0
  std::string message;
  bool cross_eyed;
};

// The maps the pictures are made of, and the settings they are made with.
std::vector<MapCase> MapCases() {
  return {
      {"plateau at the left edge", Plateau(), 30},
      {"ramp", Ramp(), 30},
      {"dome", Dome(), 55},
      {"bundled map", BundledMap(), 55},
  };
}

std::vector<SettingsCase> SettingsCases() {
  return {
      {"default", {}, 12, "", false},
      {"cross-eyed", {"--cross-eyed"}, 12, "", true},
      {"message", {"-cHELLO77"}, 7, "HELLO77", false},
      {"set 12", {"-t12"}, 12, "", false},
      {"cross-eyed, a message", {"--cross-eyed", "-cHELLO77"}, 7, "HELLO77", true},
  };
}

TEST(StereogramDepth, EveryPictureDecodesToItsMap) {
  const std::vector<MapCase> maps = MapCases();
  const std::vector<SettingsCase> settings = SettingsCases();
  int seed = 1;
  for (const MapCase& m : maps) {
    for (const SettingsCase& s : settings) {
      for (int width : {30, 55, 80}) {
        SCOPED_TRACE(std::string(m.name) + ", " + s.name + ", width " + std::to_string(width));
        std::vector<std::string> options = s.options;
        options.push_back("-w" + std::to_string(width));
        options.push_back("-s255");
        const ViewedPicture picture = MakePicture(options, m.map, ++seed);
        ASSERT_EQ(picture.error, "");
        ASSERT_EQ(picture.rows.size(), m.map.size());
        const ReplayResult replay = ReplaySeparation(picture, 0, m.map, width, s.separation, s.message, s.cross_eyed);
        EXPECT_EQ(replay.failure, "");
        EXPECT_GT(replay.copies_checked, 0);
        const DecodedDepths decoded = DecodeDepths(picture, 0, m.map, width, s.separation, s.cross_eyed);
        EXPECT_EQ(decoded.failure, "");
        EXPECT_GT(decoded.cells_decoded, 0);
        if (width >= m.raised_in_view) {
          EXPECT_GT(decoded.raised_cells, 0);
        }
      }
    }
  }
}

// The decoder tells depths apart: the same picture read against its map
// one step higher, or lower, fails.
TEST(StereogramDepth, ThePictureOfOneMapIsNotTheDecodingOfAnother) {
  const Map map = BundledMap();
  const ViewedPicture picture = MakePicture({}, map, 5);
  ASSERT_EQ(DecodeDepths(picture, 0, map, 79, 12).failure, "");
  for (int step : {1, -1}) {
    Map shifted = map;
    for (std::string& line : shifted)
      for (char& c : line) c = static_cast<char>(std::clamp(c + step, static_cast<int>('0'), static_cast<int>('9')));
    EXPECT_NE(DecodeDepths(picture, 0, shifted, 79, 12).failure, "") << step;
  }
  // Crossed eyes see the other depths: each picture read the other way
  // fails, and the crossed one reads right its own way.
  EXPECT_NE(DecodeDepths(picture, 0, map, 79, 12, true).failure, "");
  const ViewedPicture crossed = MakePicture({"--cross-eyed"}, map, 5);
  EXPECT_EQ(DecodeDepths(crossed, 0, map, 79, 12, true).failure, "");
  EXPECT_NE(DecodeDepths(crossed, 0, map, 79, 12).failure, "");
}

// Separations the map's depths would take past their bounds: a first
// depth of S0 or more leaves a strip of one cell, copied up to column
// S0 - 1; for crossed eyes no separation reaches the view width, so a
// strip that would fill the row ends one column short of it and the last
// column repeats the first.
TEST(StereogramDepth, SeparationsPastTheirBoundsAreClamped) {
  struct Case {
    std::vector<std::string> options;
    std::string line;
    int width;
    int strip;
    int copies_up_to;  // the cells from the strip up to here repeat the cell `strip` to their left
    int reach;         // no cell of the strip repeats one this near to its left
  };
  const Case cases[] = {
      {{}, std::string(80, 'z'), 79, 1, 12, 12},
      {{"-cHELLO77"}, std::string(80, '9'), 40, 1, 7, 7},
      {{"--cross-eyed"}, std::string(80, 'z'), 30, 29, 30, 21},
      {{"--cross-eyed", "-cABCDEFGHIJKLMNOPQRST"}, std::string(80, '9'), 30, 29, 30, 29},
      {{"--cross-eyed"}, std::string(80, '9'), 80, 21, 80, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 1) + " at width " + std::to_string(c.width));
    std::vector<std::string> options = c.options;
    options.push_back("-w" + std::to_string(c.width));
    const ViewedPicture picture = MakePicture(options, {c.line}, 9);
    ASSERT_EQ(picture.rows.size(), 1u);
    const auto& row = picture.rows[0];
    for (int x = c.strip; x < c.copies_up_to; ++x) {
      EXPECT_EQ(row[x].character, row[x - c.strip].character) << x;
      EXPECT_EQ(row[x].colour, row[x - c.strip].colour) << x;
    }
    // The strip's own cells are drawn apart.
    for (int x = 1; x < c.strip; ++x) {
      for (int t = 1; t <= c.reach && t <= x; ++t) {
        EXPECT_FALSE(row[x].character == row[x - t].character && row[x].colour == row[x - t].colour)
            << "strip column " << x << " repeats column " << x - t;
      }
    }
  }
}

// A depth has the same separation wherever it stands in its row: a row
// that starts raised draws the raised part nearer than the background,
// and a depth at the row's start is drawn as the same depth further in.
TEST(StereogramDepth, ARowStartingRaisedIsDrawnAtItsDepth) {
  struct Case {
    const char* line;
    int strip;  // the random strip's width
  };
  const Case cases[] = {
      {"3333333333333333333300000000000000000000", 9},
      {"000000000033333333333300000000003333333333333", 12},
      {"9999999999000000000099999999990000000000", 3},
      {"    5555555555", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Map map{c.line, c.line};
    const ViewedPicture picture = MakePicture({"-t12"}, map, 3);
    ASSERT_EQ(picture.rows.size(), 2u);
    EXPECT_EQ(ReplaySeparation(picture, 0, map, 79, 12).failure, "");
    const DecodedDepths decoded = DecodeDepths(picture, 0, map, 79, 12);
    EXPECT_EQ(decoded.failure, "");
    EXPECT_GT(decoded.raised_cells, 0);
    // Left of the strip's width every cell is fresh; from there to column
    // 11 each repeats the cell the strip's width to its left.
    const auto& row = picture.rows[0];
    for (int x = c.strip; x < 12; ++x) {
      EXPECT_EQ(row[x].character, row[x - c.strip].character) << x;
      EXPECT_EQ(row[x].colour, row[x - c.strip].colour) << x;
    }
  }
}

}  // namespace

namespace {

// A fresh cell repeats none of the cells it could be mistaken for: of the
// cells within the largest separation the depths give (S0, or for crossed
// eyes S0 + 9), a cell repeats another only where one is a copy of the
// other, however many copies lie between; a viewer's eyes find no second
// depth but the ones the copies themselves make. A message's letters keep
// their places in the strip, and only its colours are drawn apart.
TEST(StereogramDepth, CellsRepeatOnlyTheCellsTheyCopy) {
  const std::vector<MapCase> maps = MapCases();
  const std::vector<SettingsCase> settings = SettingsCases();
  for (const MapCase& m : maps) {
    for (const SettingsCase& s : settings) {
      for (int seed : {11, 12, 13}) {
        SCOPED_TRACE(std::string(m.name) + ", " + s.name + ", seed " + std::to_string(seed));
        const int width = 79;
        const int reach = s.cross_eyed ? std::min(s.separation + 9, width - 1) : s.separation;
        const ViewedPicture picture = MakePicture(s.options, m.map, seed);
        ASSERT_EQ(picture.rows.size(), m.map.size());
        const std::vector<std::vector<int>> origins = CellOrigins(m.map, width, s.separation, s.cross_eyed);
        int compared = 0;
        std::string wrong;
        for (size_t r = 0; r < m.map.size() && wrong.empty(); ++r) {
          const auto& row = picture.rows[r];
          const std::vector<int>& id = origins[r];
          for (int x = 0; x < width && wrong.empty(); ++x) {
            for (int t = 1; t <= reach && t <= x; ++t) {
              if (id[x] < 0 || id[x - t] < 0) continue;
              ++compared;
              const bool alike = row[x].character == row[x - t].character && row[x].colour == row[x - t].colour;
              if (alike != (id[x] == id[x - t])) {
                wrong = "row " + std::to_string(r) + ": column " + std::to_string(x) +
                        (alike ? " repeats " : " does not repeat ") + "column " + std::to_string(x - t);
                break;
              }
            }
          }
        }
        EXPECT_EQ(wrong, "");
        EXPECT_GT(compared, 1000);
      }
    }
  }
}

// Where no draw can be told apart (every draw the same), each fresh cell
// is drawn a fixed number of times more and then taken as it is: a row of
// "0" draws its 12-column strip at once, then each strip cell but the
// first eight times more, a palette and a character draw each time; a step
// down of 2 draws its fresh cell twice and then eight times more.
TEST(StereogramDepth, ACellThatCannotBeToldApartIsDrawnABoundedNumberOfTimes) {
  struct Case {
    const char* line;
    int draws;
  };
  const Case cases[] = {
      {"0", 2 * 12 + 2 * 11 * 8},
      {"0220", 2 * 12 + 2 * 11 * 8 + 2 * (2 + 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TestProgram t({"in", "out"}, std::vector<int>(10000, 0));
    TempDir dir;
    WriteFile(dir.File("map.raw"), std::string(c.line) + "\r\n");
    ASSERT_EQ(GenerateStereogram(t.program, dir.File("map.raw"), dir.File("out.3d")), kGenerateWritten);
    EXPECT_EQ(t.random.draws(), c.draws);
  }
}

}  // namespace
