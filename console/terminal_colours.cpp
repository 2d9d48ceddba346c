// PC attributes to curses colour pairs.
#include "console/terminal_colours.h"

#include "support/pc_colours.h"

// The counts include pair 0, hence the + 1 for modes that leave it alone. A terminal with 16
// colours but only 100 pairs falls through to kEight.
TerminalColourMode ChooseTerminalColourMode(bool has_colour, int colours, int pairs) {
  if (!has_colour) return TerminalColourMode::kNone;
  if (colours >= 16 && pairs >= kMostTerminalColourPairs + 1) return TerminalColourMode::kSixteen;
  if (pairs >= 64 + 1) return TerminalColourMode::kEight;
  return TerminalColourMode::kEightNoSparePair;
}

TerminalCellColours TerminalColoursOf(TerminalColourMode mode, uint8_t attribute) {
  const int foreground = AttributeForeground(attribute);
  const int background = AttributeBackground(attribute);
  TerminalCellColours cell{0, -1, -1, false, AttributeBlinks(attribute), false};
  switch (mode) {
    case TerminalColourMode::kSixteen:
      // Adding 1 keeps black on black off pair 0: attribute 0x1F gives 1 * 16 + 15 + 1 = 32.
      cell.pair = static_cast<short>(background * 16 + foreground + 1);
      cell.foreground = static_cast<short>(AnsiColour(foreground) + (foreground & kBrightBit));
      cell.background = static_cast<short>(AnsiColour(background));
      return cell;
    case TerminalColourMode::kEight:
    case TerminalColourMode::kEightNoSparePair: {
      cell.bold = ColourBright(foreground);
      cell.foreground = static_cast<short>(AnsiColour(foreground));
      cell.background = static_cast<short>(AnsiColour(background));
      // The bright bit is dropped, so 0x17 and 0x1F share k = 15 and differ only in bold.
      const int k = background * 8 + DarkColour(foreground);
      constexpr int kLightGreyOnBlack = 7;
      if (mode == TerminalColourMode::kEight) {
        cell.pair = static_cast<short>(k + 1);
      } else {
        // Swapping 0 and 7 keeps the numbers distinct and within 0..63, so 64 pairs suffice.
        cell.pair = static_cast<short>(k == kLightGreyOnBlack ? 0 : k == 0 ? kLightGreyOnBlack : k);
      }
      return cell;
    }
    case TerminalColourMode::kNone:
      // The pair stays 0, so TerminalFramesStart defines none.
      cell.bold = ColourBright(foreground);
      cell.reverse = background != 0;
      return cell;
  }
  return cell;
}
