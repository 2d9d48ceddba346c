// zemta's custom message, on the built program: a message holding a control
// character is refused before anything is written, and a message in UTF-8
// makes a picture that replays in full, each cell one of its code page 437
// letters, read by an independent decoder and by zemta-view.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/ansi_viewer.h"
#include "support/cp437.h"
#include "support/view_test_support.h"

namespace {

constexpr int kMapRows = 23;

TEST(MessagePictures, ControlCharactersAreRefusedBeforeAnythingIsWritten) {
  ScratchDir dir;
  const std::string map = dir.File("map.raw");
  WriteBytes(map, TestDepthMap(kMapRows));
  const std::string older = dir.File("older.3d");
  WriteBytes(older, "an older picture");
  struct Case {
    std::string byte, shown;
  };
  const Case cases[] = {{"\x1b", "\\x1b"}, {"\r", "\\x0d"}, {"\n", "\\x0a"}, {"\x1a", "\\x1a"}, {"\x7f", "\\x7f"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    for (const std::string& out : {older, dir.File("new.3d")}) {
      RunResult r = RunProgram({ZemtaPath(), map, out, "-w60", "-cAB" + c.byte + "CD", "-p3"});
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "zemta: '-cAB" + c.shown + "CD': a message cannot hold the control character " + c.shown + "\n");
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(ReadBytes(older), "an older picture");
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.3d")));
  }
}

std::string WithoutTrailingBlanks(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

// zemta-view's text of a row without its colours and the blanks after it.
std::string PlainText(const std::string& line) {
  return WithoutTrailingBlanks(std::regex_replace(line, std::regex("\x1b\\[[0-9;]*m"), ""));
}

TEST(MessagePictures, Utf8MessagesReplayInFullWithTheirLetters) {
  ScratchDir dir;
  const std::string map = dir.File("map.raw");
  WriteBytes(map, TestDepthMap(kMapRows));
  struct Case {
    std::string message;  // as typed, UTF-8
    std::string letters;  // its code page 437 letters, as the picture holds them
  };
  const Case cases[] = {
      {"caf\xc3\xa9", "CAF\x90"},
      {"gr\xc3\xbc\xc3\x9f"
       "e",
       "GR\x9a\xe1"
       "E"},  // ß has no capital
      {"\xc3\xb1"
       "and\xc3\xba d\xc3\xa9j\xc3\xa0",
       "\xa5"
       "AND\xa3 D\x90J\x85"},  // nor ú and à
      {"\xe2\x82\xac"
       "uro\xe2\x98\xba",
       "?URO?"},  // none in code page 437
  };
  for (const Case& c : cases) {
    for (const char* save_width : {"-s79", "-s25"}) {
      SCOPED_TRACE(c.message + " " + save_width);
      const std::string out = dir.File("message.3d");
      MakePicture(map, out, {"-w60", save_width, "-c" + c.message, "--seed", "11"});
      ViewedPicture picture = ViewAnsi(ReadBytes(out));
      ASSERT_EQ(picture.error, "");
      // The header line, then one row for each row of the map.
      ASSERT_EQ(picture.rows.size(), static_cast<size_t>(kMapRows + 1));
      std::vector<std::string> rows;
      for (int row = 1; row <= kMapRows; ++row) {
        std::string cells;
        for (int x = 0; x < 80; ++x) {
          const ViewedCell& cell = picture.rows[row][x];
          if (x >= 60) {
            EXPECT_EQ(cell.colour, -1) << "row " << row << " column " << x;
            continue;
          }
          EXPECT_NE(c.letters.find(static_cast<char>(cell.character)), std::string::npos)
              << "row " << row << " column " << x << " holds " << int(cell.character);
          cells += static_cast<char>(cell.character);
        }
        rows.push_back(cells);
      }
      // zemta-view shows the same rows, the letters as their glyphs.
      RunResult view = RunProgram({ViewPath(), out});
      ASSERT_EQ(view.status, 0) << view.err;
      std::vector<std::string> lines;
      for (size_t start = 0, end; (end = view.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(view.out.substr(start, end - start));
      ASSERT_EQ(lines.size(), static_cast<size_t>(kMapRows + 1));
      EXPECT_EQ(PlainText(lines[0]), "");
      for (int row = 1; row <= kMapRows; ++row)
        EXPECT_EQ(PlainText(lines[row]), WithoutTrailingBlanks(Cp437ToUtf8(rows[row - 1]))) << "row " << row;
    }
  }
}

}  // namespace
