// Boxes, messages and the error box on the 80x25 grid.
#include "console/widgets.h"

#include <gtest/gtest.h>

#include "support/scripted_backend.h"

namespace {

// Checks where frames, messages and the error box land on the character grid, cell by cell. Each
// test gets a fresh console on a scripted backend, draws into it and reads the screen back in
// three ways: Row for the glyphs of a whole row as text, Cells for the raw codes at known columns,
// and ScreenAttributeAt for the colours. Columns and rows count from 1.
struct Widgets : ::testing::Test {
  ScriptedBackend keys;
  Console console;
  void SetUp() override { ConsoleInit(console, &keys); }
  const Screen& screen() const { return console.screen; }
  std::string Row(int row) const { return ScreenRowText(screen(), row); }
  // The code page 437 codes of `count` cells from `column` on.
  std::string Cells(int column, int row, int count) const {
    std::string out;
    // One byte a cell, so a place in the result matches a column; the box glyphs in Row's text
    // take several bytes each.
    for (int i = 0; i < count; ++i) out += static_cast<char>(ScreenCharAt(screen(), column + i, row));
    return out;
  }
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(Widgets, FrameCoversItsBoxAndRestoresColours) {
  SetColors(console, 4, 14 + 128);  // blinking yellow on red
  uint8_t background, foreground;
  GetColors(console, background, foreground);
  EXPECT_EQ(background, 4);
  EXPECT_EQ(foreground, 142);
  DrawFrame(console, 10, 3, 60, 8, 3, 15);
  // Blink 0x80, background 4 in bits 4-6 and foreground 14 make 0xCE; the frame's own 3 and 15
  // must not stay set.
  EXPECT_EQ(CurrentAttribute(console), 0xCE);
  // The size is the distance to the far corner: 10 + 60 puts the right side in column 70, 3 + 8
  // the bottom in row 11.
  EXPECT_EQ(Row(3), std::string(9, ' ') + "╔" + Repeat("═", 59) + "╗");
  for (int row = 4; row <= 10; ++row)
    EXPECT_EQ(Row(row), std::string(9, ' ') + "║" + std::string(59, ' ') + "║") << row;
  EXPECT_EQ(Row(11), std::string(9, ' ') + "╚" + Repeat("═", 59) + "╝");
  EXPECT_EQ(Row(12), "");
  for (int column = 10; column <= 70; ++column) {
    EXPECT_EQ(ScreenAttributeAt(screen(), column, 3), 0x3F);
    EXPECT_EQ(ScreenAttributeAt(screen(), column, 11), 0x3F);
  }
  EXPECT_EQ(ScreenAttributeAt(screen(), 9, 5), 0x07);
  EXPECT_EQ(ScreenAttributeAt(screen(), 71, 5), 0x07);
}

TEST_F(Widgets, ThinFrames) {
  DrawFrame(console, 1, 1, 1, 3, 0, 7);
  // A height of 1 puts the bottom border right under the top one, with no inner row; the width of
  // 1 above leaves no inner column.
  DrawFrame(console, 10, 1, 5, 1, 0, 7);
  EXPECT_EQ(Row(1), "╔╗       ╔════╗");
  EXPECT_EQ(Row(2), "║║       ╚════╝");
  EXPECT_EQ(Row(3), "║║");
  EXPECT_EQ(Row(4), "╚╝");
}

TEST_F(Widgets, MessagesAreCentred) {
  struct Case {
    int length;
    int left;
  };
  // The box is length + 5 columns wide with its left side at (80 - (length + 4)) / 2 + 1: 46 gives
  // 16, 47 rounds down to 15, and 75 fills columns 1..80.
  for (Case c : {Case{11, 33}, Case{46, 16}, Case{47, 15}, Case{75, 1}}) {
    ClearScreen(console);
    std::string text(static_cast<size_t>(c.length), 'm');
    ShowMessage(console, text, 3, 15, 22);
    std::string row = Row(23);
    EXPECT_EQ(row, std::string(static_cast<size_t>(c.left - 1), ' ') + "║ " + text + "  ║") << c.length;
    EXPECT_EQ(CursorRow(console), 23);
    EXPECT_EQ(console.screen.column, c.left + 2 + c.length);
  }
  ClearScreen(console);
  ShowMessage(console, "Selection: ", 3, 15, 22);
  EXPECT_EQ(console.screen.column, 46);
  EXPECT_EQ(ScreenAttributeAt(screen(), 33, 22), 0x3F);
  EXPECT_EQ(ScreenAttributeAt(screen(), 48, 24), 0x3F);
  EXPECT_EQ(ScreenAttributeAt(screen(), 49, 23), 0x07);
}

TEST_F(Widgets, OverlongMessagesAreShortenedInTheMiddle) {
  std::string text = "BEGIN" + std::string(100, '-') + "END";
  ShowMessage(console, text, 1, 15, 22);
  // The 108 characters come down to 75: 36 from each end and three dots, which with the borders
  // and blanks fill all 80 columns.
  EXPECT_EQ(Row(23), "║ BEGIN" + std::string(31, '-') + "..." + std::string(33, '-') + "END  ║");
  EXPECT_EQ(ScreenAttributeAt(screen(), 80, 22), 0x1F);
  EXPECT_EQ(ShortenMiddle("abcdefghij", 7), "ab...ij");
  EXPECT_EQ(ShortenMiddle("abcdefghij", 10), "abcdefghij");
}

TEST_F(Widgets, ReportErrorRingsWaitsAndKeepsTheBlinkingColours) {
  SetColors(console, 4, 14 + 128);
  // The length is given because a string made from the literal alone would end at its leading
  // zero.
  keys.Type(std::string("\0\x48", 2));
  ReportError(console, "ERROR: Unable to write to Output file.");
  EXPECT_EQ(keys.bells(), 1);
  EXPECT_EQ(CurrentAttribute(console), 0xCE);
  // The 38-character message gets a box over columns 20..62.
  EXPECT_EQ(ScreenAttributeAt(screen(), 19, 23), 0x00);
  EXPECT_EQ(ScreenAttributeAt(screen(), 20, 23), 0x4F);
  EXPECT_EQ(ScreenAttributeAt(screen(), 62, 25), 0x4F);
  EXPECT_EQ(ScreenAttributeAt(screen(), 63, 25), 0x00);
  EXPECT_EQ(ScreenAttributeAt(screen(), 1, 22), 0x00);
  EXPECT_NE(Row(24).find("║ ERROR: Unable to write to Output file.  ║"), std::string::npos);
  // The key's second code is left for the caller.
  EXPECT_EQ(WaitKey(console), 0x48);
  EXPECT_EQ(keys.notices().size(), 1u);
}

// The file line of the error box keeps within the screen: a long name
// loses its start, so that the file's own name stays; a long reason its
// middle, leaving the name 24 characters. The notice keeps both whole.
TEST_F(Widgets, TheErrorBoxFileLineFitsTheScreen) {
  const std::string missing = "No such file or directory";
  // This is 100 characters long; beside the 25 of `missing` and the ": " there is room for 48,
  // three dots and the last 45.
  const std::string path = "/" + std::string(60, 'a') + "/" + std::string(30, 'b') + "/Map.Raw";
  const std::string reason = "the picture ends " + std::string(70, '.') + " in its data";
  struct Case {
    std::string name, reason, line;
  } cases[] = {
      {"map.raw", missing, "map.raw: No such file or directory"},
      {path, missing, "..." + path.substr(path.size() - 45) + ": " + missing},
      {"map.raw", reason, "map.raw: " + reason.substr(0, 32) + "..." + reason.substr(reason.size() - 31)},
      {path, reason,
       "..." + path.substr(path.size() - 21) + ": " + reason.substr(0, 23) + "..." + reason.substr(reason.size() - 23)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_LE(c.line.size(), 75u);
    ClearScreen(console);
    // Each report adds a notice, and the check below wants this case's alone.
    console.held_notices.clear();
    ReportError(console, "ERROR: Unable to Open Input file.", c.name, c.reason);
    // Centred beneath the text, a blank either side inside the box.
    const int n = static_cast<int>(c.line.size());
    // The text's first column: for the first case's 34 characters (80 - 38) / 2 + 3 = 24, with the
    // left border two columns before it.
    const int start = (80 - (n + 4)) / 2 + 3;
    EXPECT_EQ(Cells(start - 2, 24, n + 5), "\xBA " + c.line + "  \xBA") << Row(24);
    EXPECT_EQ(console.held_notices,
              std::vector<std::string>{"ERROR: Unable to Open Input file. (" + c.name + ": " + c.reason + ")"});
  }
  EXPECT_EQ(ShortenStart("abcdefghij", 7), "...ghij");
  EXPECT_EQ(ShortenStart("abcdefghij", 10), "abcdefghij");
  EXPECT_EQ(ShortenStart("abcdefghij", 2), "ij");
}

}  // namespace
