// How the terminal shows the PC's attribute bytes: the colour mode chosen
// for what the terminal can show, every attribute's pair, colours, bold,
// blink and reverse video in every mode (against the table in
// data/terminal_colours.txt), and the pairs themselves, each of which the
// frame writer defines once.
#include "console/terminal_colours.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct NamedMode {
  TerminalColourMode mode;
  const char* name;
};

constexpr NamedMode kModes[] = {
    {TerminalColourMode::kSixteen, "sixteen"},
    {TerminalColourMode::kEight, "eight"},
    {TerminalColourMode::kEightNoSparePair, "eight-no-spare-pair"},
    {TerminalColourMode::kNone, "none"},
};

// One line of the table: "sixteen 1E pair 31 fg 11 bg 4 -".
std::string Describe(const char* mode, int attribute, const TerminalCellColours& cell) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", attribute);
  std::string line = std::string(mode) + " " + hex + " pair " + std::to_string(cell.pair) + " fg " +
                     std::to_string(cell.foreground) + " bg " + std::to_string(cell.background);
  if (cell.bold) line += " bold";
  if (cell.blink) line += " blink";
  if (cell.reverse) line += " reverse";
  if (!cell.bold && !cell.blink && !cell.reverse) line += " -";
  return line;
}

std::vector<std::string> TableLines() {
  std::ifstream in(ZEMTA_TEST_DATA "/terminal_colours.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

TEST(TerminalColours, EveryAttributeInEveryModeAsTheTableHasIt) {
  const std::vector<std::string> table = TableLines();
  ASSERT_EQ(table.size(), 4u * 256u);
  size_t at = 0;
  for (const NamedMode& m : kModes) {
    for (int a = 0; a < 256; ++a, ++at) {
      EXPECT_EQ(Describe(m.name, a, TerminalColoursOf(m.mode, static_cast<uint8_t>(a))), table[at]);
    }
  }
}

TEST(TerminalColours, ModeFollowsTheColoursAndPairsOfTheTerminal) {
  struct Case {
    bool has_colour;
    int colours, pairs;
    TerminalColourMode mode;
  };
  const Case cases[] = {
      {true, 256, 65536, TerminalColourMode::kSixteen},  // xterm-256color
      {true, 88, 7744, TerminalColourMode::kSixteen},    // rxvt-unicode
      {true, 16, 129, TerminalColourMode::kSixteen},
      {true, 16, 128, TerminalColourMode::kEight},  // one pair short of 16 x 8
      {true, 8, 256, TerminalColourMode::kEight},
      {true, 8, 65, TerminalColourMode::kEight},
      {true, 8, 64, TerminalColourMode::kEightNoSparePair},  // xterm, linux, screen
      {true, 16, 64, TerminalColourMode::kEightNoSparePair},
      {false, 256, 65536, TerminalColourMode::kNone},  // colours that cannot be started
      {false, 0, 0, TerminalColourMode::kNone},        // vt100
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseTerminalColourMode(c.has_colour, c.colours, c.pairs), c.mode)
        << c.colours << " colours, " << c.pairs << " pairs";
  }
}

// The frame writer defines each pair once, with the colours of the first
// attribute that uses it: every other attribute on that pair must want the
// same colours, two different looks must never share a pair, and the pairs
// must fit what the mode was chosen for.
TEST(TerminalColours, EachPairHoldsOneLookAndEachLookOnePair) {
  struct ModeLimits {
    TerminalColourMode mode;
    int lowest;  // the lowest pair: 0 only where the default colours stand in
    int pairs;   // pairs the terminal has in that mode at least
    int looks;   // foreground and background combinations the pairs give
  };
  const ModeLimits limits[] = {
      {TerminalColourMode::kSixteen, 1, 129, 128},
      {TerminalColourMode::kEight, 1, 65, 64},
      {TerminalColourMode::kEightNoSparePair, 0, 64, 64},
  };
  for (const ModeLimits& l : limits) {
    std::map<short, std::pair<short, short>> look_of_pair;
    std::map<std::pair<short, short>, short> pair_of_look;
    for (int a = 0; a < 256; ++a) {
      const TerminalCellColours cell = TerminalColoursOf(l.mode, static_cast<uint8_t>(a));
      ASSERT_GE(cell.pair, l.lowest) << "attribute " << a;
      ASSERT_LT(cell.pair, l.pairs);
      ASSERT_LE(cell.pair, kMostTerminalColourPairs);
      const std::pair<short, short> look = {cell.foreground, cell.background};
      auto [pair_seen, new_pair] = look_of_pair.emplace(cell.pair, look);
      EXPECT_EQ(pair_seen->second, look) << "attribute " << a << ", pair " << cell.pair;
      auto [look_seen, new_look] = pair_of_look.emplace(look, cell.pair);
      EXPECT_EQ(look_seen->second, cell.pair) << "attribute " << a;
      EXPECT_FALSE(cell.reverse) << "attribute " << a;
    }
    EXPECT_EQ(static_cast<int>(pair_of_look.size()), l.looks);
  }
  // Pair 0 is never defined: where it is used it must be light grey on
  // black, the look a terminal's default colours are taken to have.
  for (int a = 0; a < 256; ++a) {
    const TerminalCellColours cell = TerminalColoursOf(TerminalColourMode::kEightNoSparePair, static_cast<uint8_t>(a));
    if (cell.pair != 0) continue;
    EXPECT_EQ(cell.foreground, 7) << "attribute " << a;
    EXPECT_EQ(cell.background, 0) << "attribute " << a;
  }
}

}  // namespace
