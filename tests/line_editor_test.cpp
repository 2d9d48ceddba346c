// The one-line editor on the screen model: every key of the field, the
// cells each key writes, the length limit, and long texts that would pass
// column 80.
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/recording_backend.h"

namespace {

std::string Ext(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

const std::string kEnter = "\r";
const std::string kEsc = "\x1b";
const std::string kBackspace = "\b";
const std::string kHome = Ext(kScanHome);
const std::string kEnd = Ext(kScanEnd);
const std::string kLeft = Ext(kScanLeft);
const std::string kRight = Ext(kScanRight);
const std::string kDelete = Ext(kScanDelete);

struct Editor {
  RecordingBackend keys;
  Console console;
  Editor() { ConsoleInit(console, &keys); }
  const Screen& screen() const { return console.screen; }
  std::string Row(int row) const { return ScreenRowText(console.screen, row); }
};

// The characters of `count` cells from (column, row), as codes.
std::string Cells(const Screen& screen, int column, int row, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(ScreenCharAt(screen, column + i, row));
  return out;
}

// Every case edits a field at (5, 3) whose cells 5..16 were filled with
// dots beforehand, so the row shows exactly which cells the editor wrote.
struct KeyCase {
  const char* name;
  std::string initial;
  int limit;
  std::string keys;  // Enter is added at the end
  std::string text;
  int cursor_column;
  std::string row;
  int writes;  // cells written, the first showing of the text included
};

void PrintTo(const KeyCase& k, std::ostream* os) { *os << k.name; }

class EditorKeyTable : public testing::TestWithParam<KeyCase> {};

TEST_P(EditorKeyTable, TextCursorAndCellsWritten) {
  const KeyCase& k = GetParam();
  Editor e;
  MoveCursor(e.console, 5, 3);
  PutText(e.console, std::string(12, '.'));
  uint64_t before = e.screen().changes;
  e.keys.Type(k.keys + kEnter);

  EXPECT_EQ(EditLine(e.console, 5, 3, k.limit, k.initial), k.text);
  EXPECT_EQ(e.console.screen.column, k.cursor_column);
  EXPECT_EQ(CursorRow(e.console), 3);
  EXPECT_EQ(e.Row(3), k.row);
  EXPECT_EQ(static_cast<int>(e.screen().changes - before), k.writes);
  EXPECT_EQ(e.keys.remaining(), 0u) << "every key up to Enter is read";
  EXPECT_EQ(e.keys.overruns(), 0) << "Enter ends the editing";
  EXPECT_EQ(e.keys.bells(), 0);
}

std::string Ignored() {
  std::string codes;
  for (int code : {1, 7, 9, 10, 12, 26, 31, 127, 128, 200, 255}) codes += static_cast<char>(code);
  for (uint8_t scan : {kScanF1, kScanF9, kScanF10, kScanF12, kScanUp, kScanDown, kScanPageUp, kScanPageDown,
                       kScanInsert, kScanCtrlLeft, kScanCtrlRight}) {
    codes += Ext(scan);
  }
  // Scan codes that equal ordinary keys stay extended keys.
  for (int scan : {13, 8, 27, int{'x'}}) codes += Ext(static_cast<uint8_t>(scan));
  return codes;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorKeyTable,
    testing::Values(
        KeyCase{"EnterFirst", "ABC", 10, "", "ABC", 8, "    ABC.........", 3},
        KeyCase{"TypeAtEnd", "AB", 10, "C", "ABC", 8, "    ABC.........", 3},
        KeyCase{"TypeInMiddle", "AC", 10, kLeft + "B", "ABC", 7, "    ABC.........", 4},
        KeyCase{"HomeThenType", "ABC", 10, kHome + "X", "XABC", 6, "    XABC........", 7},
        KeyCase{"DeleteAfterInsert", "ABC", 10, kHome + "X" + kDelete, "XBC", 6, "    XBC ........", 10},
        KeyCase{"DeleteTwiceAtStart", "ABCD", 10, kHome + kDelete + kDelete, "CD", 5, "    CD  ........", 11},
        KeyCase{"BackspaceInMiddle", "ABCD", 10, kLeft + kLeft + kBackspace, "ACD", 6, "    ACD ........", 7},
        KeyCase{"BackspaceAtEnd", "ABC", 10, kBackspace, "AB", 7, "    AB .........", 4},
        KeyCase{"BackspaceAtStart", "ABC", 10, kHome + kBackspace, "ABC", 5, "    ABC.........", 3},
        KeyCase{"DeleteAtEnd", "ABC", 10, kDelete, "ABC", 8, "    ABC.........", 3},
        KeyCase{"LeftAtStart", "ABC", 10, kHome + kLeft, "ABC", 5, "    ABC.........", 3},
        KeyCase{"RightAtEnd", "ABC", 10, kRight, "ABC", 8, "    ABC.........", 3},
        KeyCase{"LeftLeftRight", "ABC", 10, kLeft + kLeft + kRight, "ABC", 7, "    ABC.........", 3},
        KeyCase{"HomeThenEnd", "ABC", 10, kHome + kEnd, "ABC", 8, "    ABC.........", 3},
        KeyCase{"KeysOnEmptyText", "", 10, kLeft + kRight + kDelete + kBackspace + kHome + kEnd, "", 5,
                "    ............", 0},
        KeyCase{"LimitReached", "AB", 2, "C", "AB", 7, "    AB..........", 2},
        KeyCase{"LimitAllowsUpTo", "", 3, "WXYZ", "WXY", 8, "    WXY.........", 3},
        KeyCase{"LongerThanLimit", "ABCDEF", 4, "X" + kBackspace + "X" + kBackspace + kBackspace + "X", "ABCX", 9,
                "    ABCX  ......", 10},
        KeyCase{"LongerThanLimitOtherKeysWork", "ABCDEF", 4, kHome + kDelete + kRight, "BCDEF", 6, "    BCDEF ......",
                12},
        KeyCase{"EscClears", "HELLO", 10, kEsc, "", 5, "         .......", 10},
        KeyCase{"EscOnEmpty", "", 10, kEsc, "", 5, "    ............", 0},
        KeyCase{"EscThenType", "HELLO", 10, kEsc + "AB", "AB", 7, "    AB   .......", 12},
        KeyCase{"EscFromMiddle", "HELLO", 10, kHome + kRight + kEsc + "Z", "Z", 6, "    Z    .......", 11},
        KeyCase{"SpaceAndTildeArePrintable", "", 10, " ~", " ~", 7, "     ~..........", 2},
        KeyCase{"OtherKeysIgnored", "AB", 10, Ignored(), "AB", 7, "    AB..........", 2}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(EditLine, WidthFieldRefusesAFourthDigitWithoutTouchingTheScreen) {
  Editor e;
  e.keys.Type("56" + kEnter);
  EXPECT_EQ(EditLine(e.console, 27, 7, 3, "79"), "795");
  ASSERT_EQ(e.keys.seen.size(), 3u);
  EXPECT_EQ(e.keys.seen[0].column, 29) << "the cursor starts after the text";
  EXPECT_EQ(e.keys.seen[0].row, 7);
  EXPECT_EQ(Cells(e.keys.seen[1], 27, 7, 3), "795");
  EXPECT_EQ(std::memcmp(&e.keys.seen[1], &e.keys.seen[2], sizeof(Screen)), 0)
      << "the refused digit changes nothing at all";
}

TEST(EditLine, DrawsInTheColoursInForceAndKeepsThem) {
  Editor e;
  SetForeground(e.console, 14);
  SetBackground(e.console, 3);
  e.keys.Type(kHome + "x" + kEnter);
  EXPECT_EQ(EditLine(e.console, 27, 4, 40, "NAME"), "xNAME");
  for (int column = 27; column < 32; ++column) EXPECT_EQ(ScreenAttributeAt(e.screen(), column, 4), 0x3E);
  EXPECT_EQ(ScreenAttributeAt(e.screen(), 32, 4), 0x07) << "nothing past the text is written";
  EXPECT_EQ(CurrentAttribute(e.console), 0x3E);
}

TEST(EditLine, NothingIsWrittenOnReturn) {
  Editor e;
  e.keys.Type(kHome + kEnter);
  EditLine(e.console, 10, 2, 5, "AB");
  EXPECT_EQ(e.console.screen.column, 10) << "the cursor stays where the last key left it";
  EXPECT_EQ(e.Row(2), "         AB");
}

// A name given on the command line may be longer than the room from the
// input field to column 80. The field then scrolls along its own row.
TEST(EditLine, LongTextScrollsOnItsRowAndIsReturnedWhole) {
  std::string name;
  for (int i = 0; i < 60; ++i) name += static_cast<char>('A' + i % 26);
  Editor e;
  e.keys.Type(kHome + kEnd + "Z" + kEnter);
  EXPECT_EQ(EditLine(e.console, 27, 4, 40, name), name) << "too long to type into";

  const std::vector<Screen>& seen = e.keys.seen;
  // At the start the cursor is after the end, in column 80, with the end of
  // the text before it.
  EXPECT_EQ(Cells(seen[0], 27, 4, 54), name.substr(7) + " ");
  EXPECT_EQ(seen[0].column, 80);
  EXPECT_EQ(seen[0].row, 4);
  // Home shows the start of the text.
  EXPECT_EQ(Cells(seen[1], 27, 4, 54), name.substr(0, 54));
  EXPECT_EQ(seen[1].column, 27);
  // End shows the end again.
  EXPECT_EQ(Cells(seen[2], 27, 4, 54), name.substr(7) + " ");
  EXPECT_EQ(seen[2].column, 80);
  for (const Screen& s : seen) {
    EXPECT_EQ(ScreenRowText(s, 5), "") << "nothing wraps onto the next row";
    EXPECT_EQ(ScreenRowText(s, 3), "");
  }
}

TEST(EditLine, LongTextShrinkingBackIntoTheRowIsShownFromTheFieldStart) {
  std::string name(56, 'N');
  name += "WXYZ";  // 60 characters
  Editor e;
  e.keys.Type(std::string(7, '\b') + "!" + kEnter);
  std::string expected = name.substr(0, 53) + "!";
  EXPECT_EQ(EditLine(e.console, 27, 4, 60, name), expected);
  const Screen& after_backspaces = e.keys.seen[7];
  // 53 characters end in column 79: the field fits its row again.
  EXPECT_EQ(Cells(after_backspaces, 27, 4, 54), name.substr(0, 53) + " ");
  EXPECT_EQ(after_backspaces.column, 80);
  // The 54th character no longer fits with the cursor after it: the window
  // scrolls by one.
  EXPECT_EQ(Cells(e.screen(), 27, 4, 54), expected.substr(1) + " ");
  EXPECT_EQ(e.console.screen.column, 80);
  EXPECT_EQ(e.Row(5), "");
}

TEST(EditLine, EscOnALongTextBlanksTheWholeWindow) {
  Editor e;
  e.keys.Type(kEsc + "abc" + kEnter);
  EXPECT_EQ(EditLine(e.console, 27, 4, 40, std::string(70, 'L')), "abc");
  EXPECT_EQ(e.Row(4), std::string(26, ' ') + "abc");
  EXPECT_EQ(e.console.screen.column, 30);
}

TEST(EditLine, TypingPastColumn80ScrollsTheField) {
  Editor e;
  e.keys.Type("ABCDEFGHIJKLMNOPQRST" + kHome + kRight + kRight + kEnter);
  EXPECT_EQ(EditLine(e.console, 70, 10, 30, ""), "ABCDEFGHIJKLMNOPQRST");
  const Screen& typed = e.keys.seen[20];
  EXPECT_EQ(Cells(typed, 70, 10, 11), "KLMNOPQRST ");
  EXPECT_EQ(typed.column, 80);
  EXPECT_EQ(typed.row, 10);
  EXPECT_EQ(Cells(e.screen(), 70, 10, 11), "ABCDEFGHIJK");
  EXPECT_EQ(e.console.screen.column, 72);
  EXPECT_EQ(e.Row(11), "");
}

TEST(EditLine, FieldOnTheBottomRowNeverScrollsTheScreen) {
  Editor e;
  MoveCursor(e.console, 1, 24);
  PutText(e.console, "row 24");
  e.keys.Type("ABCDEFGHIJKLMNOPQRST" + kHome + kEnd + kEnter);
  EXPECT_EQ(EditLine(e.console, 70, 25, 30, ""), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(e.Row(24), "row 24");
  EXPECT_EQ(ScreenCharAt(e.screen(), 80, 25), ' ');
  EXPECT_EQ(Cells(e.screen(), 70, 25, 10), "LMNOPQRST ");
  EXPECT_EQ(e.console.screen.column, 79);
  EXPECT_EQ(CursorRow(e.console), 25);
}

// The text and cursor a field must have after a run of keys, by the rules of
// the key table.
struct Model {
  std::string text;
  int position;
  void Apply(const std::string& key, int limit) {
    int length = static_cast<int>(text.size());
    if (key == kHome) {
      position = 1;
    } else if (key == kEnd) {
      position = length + 1;
    } else if (key == kLeft) {
      if (length > 0 && position > 1) --position;
    } else if (key == kRight) {
      if (length > 0 && position <= length) ++position;
    } else if (key == kDelete) {
      if (length > 0 && position <= length) text.erase(position - 1, 1);
    } else if (key == kBackspace) {
      if (length > 0 && position > 1) text.erase(--position - 1, 1);
    } else if (key == kEsc) {
      text.clear();
      position = 1;
    } else if (key.size() == 1 && key[0] >= 32 && key[0] <= 126) {
      if (length < limit) text.insert(text.begin() + (position++ - 1), key[0]);
    }
  }
};

struct FieldPlace {
  int column, row, limit;
  std::string initial;
};

// After every key of many random runs, the field's row shows a stretch of
// the text that holds the cursor, the text starts at the field start whenever
// it fits, and no other row changes.
TEST(EditLine, RandomKeysKeepTheScreenInStepWithTheText) {
  const std::vector<std::string> keys = {kHome, kEnd, kLeft, kRight, kDelete, kBackspace, kEsc, Ext(kScanUp),
                                         "\t",  "a",  "b",   "7",    " ",     "~",        "Q",  "z"};
  const std::vector<FieldPlace> places = {
      {27, 4, 40, "YIN_YANG.RAW"},       {47, 23, 20, ""},      {27, 7, 3, "79"}, {70, 10, 30, "ABCDEFGH"},
      {27, 4, 40, std::string(60, 'n')}, {60, 25, 40, "bottom"}};
  std::mt19937 random(1234);
  for (const FieldPlace& place : places) {
    for (int run = 0; run < 60; ++run) {
      std::vector<std::string> script;
      for (int i = 0; i < 40; ++i) script.push_back(keys[random() % keys.size()]);
      Model model{place.initial, static_cast<int>(place.initial.size()) + 1};
      std::string typed;
      for (size_t n = 0; n <= script.size(); ++n) {
        if (n > 0) {
          model.Apply(script[n - 1], place.limit);
          typed += script[n - 1];
        }
        Editor e;
        e.keys.Type(typed + kEnter);
        ASSERT_EQ(EditLine(e.console, place.column, place.row, place.limit, place.initial), model.text);
        const Screen& s = e.screen();
        ASSERT_EQ(s.row, place.row);
        int offset = s.column - place.column;     // cells from the field start to the cursor
        int first = model.position - 1 - offset;  // index of the text shown at the field start
        ASSERT_GE(offset, 0);
        ASSERT_GE(first, 0);
        int cells = 81 - place.column;
        if (place.row == 25) --cells;
        std::string padded = model.text + std::string(cells + 1, ' ');
        ASSERT_EQ(Cells(s, place.column, place.row, cells), padded.substr(first, cells))
            << "keys " << n << " of run " << run << " at column " << place.column;
        if (place.column + static_cast<int>(model.text.size()) <= 80) {
          ASSERT_EQ(first, 0);
        }
        for (int row = 1; row <= 25; ++row) {
          if (row != place.row) {
            ASSERT_EQ(ScreenRowText(s, row), "");
          }
        }
        ASSERT_EQ(Cells(s, 1, place.row, place.column - 1), std::string(place.column - 1, ' '));
      }
    }
  }
}

}  // namespace
