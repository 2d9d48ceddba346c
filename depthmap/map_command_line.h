// The command line of zemta-map. The picture options -w, -t and -c are
// read exactly as zemta reads them (an option is known by its first two
// characters in either case; numbers may be hex as $A; a width outside
// 30..80 means 79; -t is held to 1..12; the -c message is upper-cased and
// its length, up to 20, is the starting separation), so that a map is made
// for the picture that zemta makes with the same options. zemta's other
// options (-p, -s, -f) are taken and do not change the map. The options of
// this program (--columns, --rows, --levels) are refused out of range.
#pragma once

#include <cstdint>
#include <string>

#include "depthmap/map_sizing.h"

struct MapCommand {
  std::string image;      // the picture; "-" is the standard input
  bool have_text = false;
  std::string text;       // --text
  bool have_font = false;
  std::string font;       // --font
  bool have_output = false;
  std::string output;     // -o; otherwise the standard output
  bool help = false;
  MapSizing sizing;
};

// False with a one-line reason for a command line that cannot be used.
bool ParseMapCommandLine(int argc, const char* const* argv, MapCommand& command, std::string& error);

// The usage text.
const char* MapUsage();
