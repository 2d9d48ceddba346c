// The console the whole program draws on: the 80x25 screen model, the key
// reader with the PC's two-code convention for keys without a character, and
// Ctrl-Break. What is behind it (a real terminal, no terminal at all, or a
// script of keys in a test) is a ConsoleBackend.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/screen.h"

// One key as a PC keyboard delivers it: a character code, or code 0 and the
// scan code of a key without a character (cursor and function keys).
struct Key {
  uint8_t code;
  uint8_t scan;
};

// Scan codes of the PC keyboard: the keys the program acts on and every key
// the key decoder delivers. Function keys come in runs: F1..F10 are 59..68,
// Shift-F1..F10 84..93, Ctrl-F1..F10 94..103 and Alt-F1..F10 104..113.
enum ScanCode : uint8_t {
  kScanCtrlAt = 3,  // Ctrl-@, which gives code 0 with this scan code
  kScanShiftTab = 15,
  kScanF1 = 59,
  kScanF9 = 67,
  kScanF10 = 68,
  kScanHome = 71,
  kScanUp = 72,
  kScanPageUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPageDown = 81,
  kScanInsert = 82,
  kScanDelete = 83,
  kScanShiftF1 = 84,
  kScanCtrlF1 = 94,
  kScanAltF1 = 104,
  kScanCtrlLeft = 115,
  kScanCtrlRight = 116,
  kScanCtrlEnd = 117,
  kScanCtrlPageDown = 118,
  kScanCtrlHome = 119,
  kScanCtrlPageUp = 132,
  kScanF11 = 133,
  kScanF12 = 134,
  kScanShiftF11 = 135,
  kScanShiftF12 = 136,
  kScanCtrlF11 = 137,
  kScanCtrlF12 = 138,
  kScanAltF11 = 139,
  kScanAltF12 = 140,
  kScanCtrlUp = 141,
  kScanCtrlDown = 145,
  kScanCtrlInsert = 146,
  kScanCtrlDelete = 147,
  kScanAltHome = 151,
  kScanAltUp = 152,
  kScanAltPageUp = 153,
  kScanAltLeft = 155,
  kScanAltRight = 157,
  kScanAltEnd = 159,
  kScanAltDown = 160,
  kScanAltPageDown = 161,
  kScanAltInsert = 162,
  kScanAltDelete = 163,
};

// What the console needs from the world outside the program.
class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Shows the screen, then blocks until a key comes.
  virtual Key WaitForKey(const Screen& screen) = 0;
  // Whether a key is waiting to be read.
  virtual bool KeyWaiting() = 0;
  // Forgets every key typed but not yet read.
  virtual void DropKeys() = 0;
  // Makes what is shown match the screen model. With `now` false the backend
  // may skip the frame when it presented very recently.
  virtual void Present(const Screen& screen, bool now) = 0;
  // Sounds the bell.
  virtual void Bell() = 0;
  // A message nobody may see on the screen (an error box with no terminal).
  virtual void Notice(const std::string& text) { (void)text; }
  // Whether a person can see the screen and answer key prompts.
  virtual bool Interactive() const = 0;
  // Text mode: the terminal state, saved and restored.
  virtual int GetMode() { return 3; }
  virtual void SetMode(int mode) { (void)mode; }
};

// A break the console is to act on at its next write or key read. The
// signal handlers (terminal_signals.h) set it; ConsoleCheckBreak acts on it
// and clears it.
extern volatile std::sig_atomic_t g_console_break;

// What g_console_break holds.
enum ConsoleBreak : int {
  kConsoleBreakNone = 0,
  // Ctrl-C, acting as the PC's Ctrl-Break: the console writes "^C" and ends
  // the program with kCtrlBreakStatus. Any value from 1 up to
  // kConsoleBreakSignalBase is taken so.
  kConsoleBreakCtrlC = 1,
  // Above this: SIGTERM or SIGHUP came, and the value is the exit status to
  // end the program with, without the "^C": this base plus the signal's
  // number, as a shell reports a death by that signal.
  kConsoleBreakSignalBase = 128,
};

// The exit status after Ctrl-Break.
constexpr int kCtrlBreakStatus = 255;

// The value of g_console_break for an end by `signal_number`.
constexpr int ConsoleBreakForSignal(int signal_number) { return kConsoleBreakSignalBase + signal_number; }

// Whether a value of g_console_break ends the program as a signal would.
constexpr bool ConsoleBreakEnds(int value) { return value > kConsoleBreakSignalBase; }

struct Console {
  Screen screen;
  ConsoleBackend* backend;
  int pending_scan;                        // scan code owed to the next read, or -1
  volatile std::sig_atomic_t* break_flag;  // Ctrl-Break requested
  void (*stop)(int status);                // ends the program after Ctrl-Break
  bool hold_break;                         // while set, a break waits (see ConsoleCheckBreak)
  uint32_t writes;                         // counts writes between presents
  // The error texts of boxes shown on a screen someone sees, for the
  // standard error once the terminal is given back (the screen and its
  // boxes go with it).
  std::vector<std::string> held_notices;
};

// A console on this backend: cleared, light grey on black, nothing pending.
// Ctrl-Break reads g_console_break and ends the program with std::exit.
void ConsoleInit(Console& console, ConsoleBackend* backend);

void MoveCursor(Console& console, int column, int row);
int CursorRow(const Console& console);
// The attribute SetForeground(colour) makes: 0..15 that foreground, blink
// off; 16 and above colour mod 16, blink on; the background kept.
inline uint8_t ForegroundAttribute(const Console& c, int colour) {
  return MakeAttribute(colour, AttributeBackground(c.screen.attribute), colour >= 16);
}

inline void SetForeground(Console& c, int colour) { c.screen.attribute = ForegroundAttribute(c, colour); }
void SetBackground(Console& console, int colour);
uint8_t CurrentAttribute(const Console& console);
void ClearScreen(Console& console);
void ClearToLineEnd(Console& console);
void PutChar(Console& console, uint8_t character, int width = 0);
void PutText(Console& console, const std::string& text);
void NewLine(Console& console);
// One key code; a key without a character gives 0 and leaves its scan code
// for the next read.
uint8_t WaitKey(Console& console);
int GetTextMode(Console& console);
void SetTextMode(Console& console, int mode);

// Whether a Ctrl-Break or a terminating signal waits to be acted on.
inline bool ConsoleBreakPending(const Console& console) { return *console.break_flag != 0; }

// Asks the backend to show the screen now.
void ConsoleShow(Console& console);

// Runs the Ctrl-Break stop when one was requested, unless the console holds
// it: a picture in progress holds it until its threads are joined, then
// lets it go on.
void ConsoleCheckBreak(Console& console);

// Shows a run of picture cells at the cursor, each character as its glyph
// (control codes included) in its attribute (from ForegroundAttribute), as
// SetForeground and a write cell by cell would: the last cell's colours stay.
// The generator draws its rows this way.
void ConsoleWriteCells(Console& console, const uint8_t* characters, const uint8_t* attributes, int count);
