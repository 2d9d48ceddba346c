// The screen model and the console operations over it.
#include <gtest/gtest.h>

#include "console/console.h"
#include "support/scripted_backend.h"

namespace {

// Plays keys and text through the console operations and reads the results back from the in-memory
// screen, as row text, attribute bytes, cursor position and bell count. gtest builds a new fixture
// for each test, and SetUp runs ConsoleInit before the body. Within a test the steps build on each
// other, so a later expectation depends on the cursor, colours and text left by earlier calls.
struct ConsoleFixture : ::testing::Test {
  // Declared before the console that holds its address, so it is destroyed after it.
  ScriptedBackend keys;
  Console console;
  void SetUp() override { ConsoleInit(console, &keys); }
  const Screen& screen() const { return console.screen; }
};

TEST_F(ConsoleFixture, ControlCharacters) {
  PutText(console, "abc");
  PutChar(console, 8);
  PutChar(console, 8);
  PutText(console, "X");
  EXPECT_EQ(ScreenRowText(screen(), 1), "aXc");  // 8 erases nothing
  PutChar(console, 13);
  EXPECT_EQ(console.screen.column, 1);
  PutChar(console, 8);
  EXPECT_EQ(console.screen.column, 1);  // no step left of column 1
  PutChar(console, 10);
  EXPECT_EQ(CursorRow(console), 2);
  EXPECT_EQ(console.screen.column, 1);
  PutChar(console, 7);
  EXPECT_EQ(keys.bells(), 1);
  EXPECT_EQ(ScreenRowText(screen(), 2), "");  // the bell shows nothing
  EXPECT_EQ(console.screen.column, 1);
}

TEST_F(ConsoleFixture, WrapAndScroll) {
  MoveCursor(console, 79, 1);
  // Column 80 takes the "b", and the cursor wraps at once, not at the next character.
  PutText(console, "ab");
  EXPECT_EQ(CursorRow(console), 2);
  EXPECT_EQ(console.screen.column, 1);
  MoveCursor(console, 1, 1);
  PutText(console, "top");
  EXPECT_EQ(ScreenRowText(screen(), 1), "top" + std::string(75, ' ') + "ab");
  MoveCursor(console, 1, 2);
  PutText(console, "second");
  MoveCursor(console, 1, 25);
  SetBackground(console, 4);
  PutText(console, "bottom");
  MoveCursor(console, 80, 25);
  // Row 25 moves up to 24: "bottom" (6) plus 73 blanks puts the "!" in column 80.
  PutChar(console, '!');  // writing at (80, 25) scrolls
  EXPECT_EQ(ScreenRowText(screen(), 1), "second");
  EXPECT_EQ(ScreenRowText(screen(), 24), "bottom" + std::string(73, ' ') + "!");
  EXPECT_EQ(ScreenRowText(screen(), 25), "");
  EXPECT_EQ(ScreenAttributeAt(screen(), 1, 25), 0x47);  // new row in the current colours
  EXPECT_EQ(CursorRow(console), 25);
  EXPECT_EQ(console.screen.column, 1);
  PutChar(console, 10);  // a line feed on row 25 scrolls too
  EXPECT_EQ(ScreenRowText(screen(), 23), "bottom" + std::string(73, ' ') + "!");
}

TEST_F(ConsoleFixture, ColoursAndBlink) {
  SetForeground(console, 14);
  SetBackground(console, 1);
  EXPECT_EQ(CurrentAttribute(console), 0x1E);
  // Blink is the top bit: 0x80 + background 1 * 16 + 12 = 0x9C. A later foreground below 16 drops
  // it.
  SetForeground(console, 16 + 12);  // 16 and above: blink
  EXPECT_EQ(CurrentAttribute(console), 0x9C);
  SetBackground(console, 9);  // mod 8, blink kept
  EXPECT_EQ(CurrentAttribute(console), 0x9C);
  SetForeground(console, 3);
  EXPECT_EQ(CurrentAttribute(console), 0x13);
  ClearScreen(console);
  EXPECT_EQ(ScreenAttributeAt(screen(), 80, 25), 0x13);
  EXPECT_EQ(CursorRow(console), 1);
}

TEST_F(ConsoleFixture, MovesOutsideTheScreenAreIgnoredAndLinesClear) {
  MoveCursor(console, 5, 5);
  MoveCursor(console, 0, 3);
  MoveCursor(console, 81, 3);
  MoveCursor(console, 3, 26);
  EXPECT_EQ(console.screen.column, 5);
  EXPECT_EQ(CursorRow(console), 5);
  PutText(console, "hello world");
  // "hello" fills columns 5 to 9, so clearing from column 10 removes " world" and leaves the
  // cursor there.
  MoveCursor(console, 10, 5);
  ClearToLineEnd(console);
  EXPECT_EQ(ScreenRowText(screen(), 5), "    hello");
  EXPECT_EQ(console.screen.column, 10);
  PutChar(console, 'x', 3);  // two blanks, then the character
  EXPECT_EQ(ScreenRowText(screen(), 5), "    hello  x");
}

TEST_F(ConsoleFixture, ExtendedKeysArriveAsTwoCodes) {
  // The length of 4 keeps the NUL from ending the string, and the split literal keeps "b" from
  // being read as a hex digit of \x48.
  keys.Type(
      std::string("a\0\x48"
                  "b",
                  4));
  EXPECT_EQ(WaitKey(console), 'a');
  // The 0 announces an extended key; its second code waits in pending_scan for the next WaitKey.
  EXPECT_EQ(WaitKey(console), 0);
  EXPECT_EQ(console.pending_scan, 0x48);
  EXPECT_EQ(WaitKey(console), 0x48);
  EXPECT_EQ(WaitKey(console), 'b');
  EXPECT_EQ(console.pending_scan, -1);
  EXPECT_FALSE(keys.KeyWaiting());
}

// -1 means stop was not called, as distinct from the expected 255.
int g_stop_status = -1;
void RecordStop(int status) { g_stop_status = status; }

TEST_F(ConsoleFixture, CtrlBreakDropsKeysWritesCaretCAndStops) {
  volatile std::sig_atomic_t flag = 0;
  console.break_flag = &flag;
  // RecordStop returns instead of ending the process, so the screen can be checked after the
  // break.
  console.stop = RecordStop;
  keys.Type("xyz");
  PutText(console, "ab");
  flag = kConsoleBreakCtrlC;
  PutChar(console, 'c');
  EXPECT_EQ(g_stop_status, 255);
  EXPECT_EQ(ScreenRowText(screen(), 1), "ab^C");
  EXPECT_EQ(CursorRow(console), 2);
  EXPECT_FALSE(keys.KeyWaiting()) << "the keys typed ahead are dropped";
  // A break seen at a key read acts the same way.
  g_stop_status = -1;
  flag = kConsoleBreakCtrlC;
  WaitKey(console);
  EXPECT_EQ(g_stop_status, 255);
}

TEST(CtrlBreak, EndsTheProgramWithStatus255) {
  // The statement runs in a child process, so neither the raised global flag nor the exit reaches
  // the other tests. With no stop function assigned here, the break really ends the process.
  EXPECT_EXIT(
      {
        ScriptedBackend keys;
        Console console;
        ConsoleInit(console, &keys);
        g_console_break = kConsoleBreakCtrlC;
        PutChar(console, 'x');
      },
      ::testing::ExitedWithCode(255), "");
}

}  // namespace
