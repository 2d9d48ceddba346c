// Text from outside the program (a file name, a custom message, the
// terminal type) never acts on the terminal: on the screen every byte of it
// is a code page 437 glyph in its own cell, the cursor and the rest of the
// screen untouched, and on the standard error its control bytes are
// escaped. Names with ESC, CR, BEL and BS are the fixture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/menu.h"
#include "app/program.h"
#include "console/headless_backend.h"
#include "console/line_editor.h"
#include "console/widgets.h"
#include "support/recording_backend.h"
#include "support/scripted_backend.h"
#include "support/test_program.h"
#include "support/text.h"

namespace {

// ESC ] 0 ; title BEL would set a terminal's title; ESC [ 2 J clear it; CR
// and BS move the cursor.
const std::string kOdd =
    "a\x1b]0;T\x07"
    "b\r\x1b[2Jc\bd";

std::string Cells(const Screen& screen, int column, int row, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(ScreenCharAt(screen, column + i, row));
  return out;
}

TEST(OutsideText, MessageBoxShowsEveryByteAsAGlyph) {
  ScriptedBackend keys;
  Console console;
  ConsoleInit(console, &keys);
  const std::string text = kOdd + " successfully saved.  Press Any Key...";
  ShowMessage(console, text, 1, 15, 22);
  const int n = static_cast<int>(text.size());
  const int x = (80 - (n + 4)) / 2 + 1;
  EXPECT_EQ(Cells(console.screen, x + 2, 23, n), text) << "each byte in its own cell, in order";
  EXPECT_EQ(console.screen.row, 23);
  EXPECT_EQ(console.screen.column, x + 2 + n) << "the cursor just after the text";
  EXPECT_EQ(ScreenCharAt(console.screen, x + n + 4, 23), 186) << "the right border intact";
  EXPECT_EQ(keys.bells(), 0) << "the BEL of the name rang";
  for (int column = x + 2; column < x + 2 + n; ++column) {
    EXPECT_EQ(ScreenAttributeAt(console.screen, column, 23), 0x1F) << column;
  }
}

TEST(OutsideText, ErrorBoxTextAsGlyphsAndTheNoticeEscaped) {
  ScriptedBackend keys;
  Console console;
  ConsoleInit(console, &keys);
  const std::string text = "ERROR: " + kOdd;
  ReportError(console, text);
  const int n = static_cast<int>(text.size());
  const int x = (80 - (n + 4)) / 2 + 1;
  EXPECT_EQ(Cells(console.screen, x + 2, 24, n), text) << ScreenRowText(console.screen, 24);
  EXPECT_EQ(ScreenCharAt(console.screen, x + n + 4, 24), 186) << "the right border intact";
  EXPECT_EQ(keys.bells(), 1) << "only the box's own bell";
  ASSERT_EQ(keys.notices().size(), 1u);

  // The headless backend's notice goes to the standard error, escaped.
  HeadlessBackend headless;
  testing::internal::CaptureStderr();
  headless.Notice("ERROR: Unable to Open Input file. (" + kOdd + ": No such file or directory)");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "zemta: ERROR: Unable to Open Input file. "
            "(a\\x1b]0;T\\x07b\\x0d\\x1b[2Jc\\x08d: No such file or directory)\n");
}

TEST(OutsideText, EscapeControlsKeepsPrintableUtf8Only) {
  struct Case {
    std::string text, escaped;
  };
  const Case cases[] = {
      {"plain name.raw", "plain name.raw"},
      {"tab\there", "tab\\x09here"},
      {"del\x7f", "del\\x7f"},
      {"nul" + std::string(1, '\0') + "x", "nul\\x00x"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},                // é stays
      {"\xe2\x96\x88 block", "\xe2\x96\x88 block"},  // █ stays
      {"csi\xc2\x9b"
       "2J",
       "csi\\xc2\\x9b2J"},  // C1 CSI in UTF-8
      {"raw\x9b"
       "2J",
       "raw\\x9b2J"},                              // 8-bit CSI
      {"latin1 \xe9t\xe9", "latin1 \\xe9t\\xe9"},  // not UTF-8
      {"cut \xe2\x96", "cut \\xe2\\x96"},          // a character cut short
      {"over-long \xc0\xaf", "over-long \\xc0\\xaf"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"\xf0\x9f\x98\x80 emoji", "\xf0\x9f\x98\x80 emoji"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControls(c.text), c.escaped) << Visible(c.text);
}

// The menu shows a name given on the command line, and the line editor
// edits it, byte for byte as glyphs: the field stays on its row.
TEST(OutsideText, MenuAndFieldShowANameWithControlsAsGlyphs) {
  RecordingBackend keys{"", 'Q'};
  ClockRandom random{7};
  Program program;
  ConsoleInit(program.console, &keys);
  ProgramStartUp(program, &random);
  const char* argv[] = {"zemta", kOdd.c_str()};
  ParseCommandLine(program, 2, argv);
  keys.Type("1x\rQ");
  RunMenu(program);
  ASSERT_GE(keys.seen.size(), 3u);
  const int n = static_cast<int>(kOdd.size());
  // The menu before the key 1, the field as it opens, and after Enter.
  EXPECT_EQ(Cells(keys.seen[0], 27, 4, n), kOdd);
  EXPECT_EQ(Cells(keys.seen[1], 27, 4, n), kOdd);
  EXPECT_EQ(keys.seen[1].row, 4);
  EXPECT_EQ(keys.seen[1].column, 27 + n) << "the field's cursor after the name";
  EXPECT_EQ(Cells(keys.seen[2], 27, 4, n + 1), kOdd + "x");
  EXPECT_EQ(program.settings.input_path, kOdd + "x");
  EXPECT_EQ(Cells(keys.seen.back(), 27, 4, n + 1), kOdd + "x");
  // Nothing else of the box was disturbed by the name.
  EXPECT_EQ(Cells(keys.seen.back(), 12, 5, 15), "2) Output file:");
  EXPECT_EQ(ScreenCharAt(keys.seen.back(), 10, 4), 186);
  EXPECT_EQ(keys.bells(), 0);
}

}  // namespace
