// How a terminal shows the PC's attribute bytes: each one as a curses colour
// pair with bold, blink and reverse video, chosen by what the terminal can
// show. Plain data only; the frame writer defines the pairs and draws with
// them.
#pragma once

#include <cstdint>

// What the terminal's colours allow, from the richest down.
enum class TerminalColourMode {
  // 16 colours and at least 129 pairs: a pair for each foreground (0..15)
  // on each background (0..7), pairs 1..128.
  kSixteen,
  // 8 colours and at least 65 pairs: a pair for each dark foreground on each
  // background, pairs 1..64; bright foregrounds are the dark ones in bold.
  kEight,
  // 8 colours and fewer pairs: as kEight, but pair 0, the terminal's own
  // default colours, stands for light grey on black, the PC's default, and
  // black on black takes pair 7, which light grey on black would have had.
  kEightNoSparePair,
  // No colours: bright foregrounds are bold, any background but black is
  // reverse video.
  kNone,
};

TerminalColourMode ChooseTerminalColourMode(bool has_colour, int colours, int pairs);

// The pairs a mode uses are 1..this (pair 0 is never defined).
constexpr int kMostTerminalColourPairs = 128;

// How one attribute byte is shown. Colours are curses colour numbers, which
// are ANSI's (0 black, 1 red, ... 7 white; 8..15 their bright forms).
struct TerminalCellColours {
  short pair;        // 0: the terminal's default colours
  short foreground;  // the pair's colours; -1 without colours
  short background;
  bool bold;
  bool blink;
  bool reverse;
};

TerminalCellColours TerminalColoursOf(TerminalColourMode mode, uint8_t attribute);
