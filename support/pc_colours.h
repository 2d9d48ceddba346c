// The PC's text colours: the sixteen colour numbers and the attribute byte
// that holds a cell's foreground, background and blink, as the console, the
// picture file and the viewer all read them.
//
// A colour number 0..7 has blue in bit 0, green in bit 1 and red in bit 2
// (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light
// grey); 8..15 are their bright forms. The attribute byte keeps the
// foreground (0..15) in bits 0-3, the background (0..7) in bits 4-6 and
// blink in bit 7.
#pragma once

#include <cstdint>

constexpr uint8_t kForegroundBits = 0x0F;
constexpr uint8_t kBackgroundBits = 0x70;
constexpr uint8_t kBlinkBit = 0x80;
constexpr int kBackgroundShift = 4;
// The foreground bit that makes colours 8..15 the bright forms of 0..7.
constexpr uint8_t kBrightBit = 0x08;

// Light grey on black, no blink: the PC's colours when nothing was chosen.
constexpr uint8_t kDefaultAttribute = 0x07;

constexpr int AttributeForeground(uint8_t attribute) { return attribute & kForegroundBits; }
constexpr int AttributeBackground(uint8_t attribute) { return (attribute & kBackgroundBits) >> kBackgroundShift; }
constexpr bool AttributeBlinks(uint8_t attribute) { return (attribute & kBlinkBit) != 0; }

// Whether a colour number is one of the bright ones, and the dark colour
// (0..7) it is the bright form of.
constexpr bool ColourBright(int colour) { return (colour & kBrightBit) != 0; }
constexpr int DarkColour(int colour) { return colour & 7; }

// The attribute of a foreground (0..15), a background (kept mod 8) and blink.
constexpr uint8_t MakeAttribute(int foreground, int background, bool blink) {
  return static_cast<uint8_t>((blink ? kBlinkBit : 0) | ((background & 7) << kBackgroundShift) |
                              (foreground & kForegroundBits));
}

// ANSI (and curses) number their eight colours with red in bit 0 and blue in
// bit 2, the PC the other way round: the same table turns either order into
// the other, since it only swaps those two bits.
constexpr uint8_t kPcAnsiColourOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The ANSI colour number (0..7) of a PC colour, its bright bit left out.
constexpr int AnsiColour(int pc_colour) { return kPcAnsiColourOrder[DarkColour(pc_colour)]; }

// The PC colour number (0..7) of an ANSI colour number 0..7.
constexpr int PcColour(int ansi_colour) { return kPcAnsiColourOrder[ansi_colour & 7]; }
