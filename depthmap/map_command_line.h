// The command line of zemta-map, read with getopt_long (support/
// command_options.h): options before or after the picture, a value joined
// to its option or as the next argument, "--" ending the options.
//
// The picture options -w, -t and -c are read exactly as zemta reads their
// values (in either case; numbers may be hex as $A; a width outside 30..80
// means 79; the -c message is upper-cased and its length, up to 20, is the
// starting separation; -t returns to a standard set), so that a map is made
// for the picture that zemta makes with the same options. zemta's other
// options (-p, -s, -f) are taken and do not change the map. The options of
// this program (--columns, --rows, --levels, --frames) are refused out of
// range. Several pictures make a frame map, as do --scroll and --rise; its
// frames have at most kMaxFrameRows rows, and more set with --rows are
// refused with kMapBadOption.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "depthmap/map_sizing.h"

struct MapCommand {
  std::vector<std::string> images;  // the pictures, each one frame or more; "-" is the standard input
  bool have_text = false;
  std::string text;  // --text
  bool have_font = false;
  std::string font;     // --font
  bool scroll = false;  // --scroll: the words travel across, one step a frame
  bool rise = false;    // --rise: the words come up from the far plane and go back
  int frames = 0;       // --frames; 0: as many as the motion needs
  bool have_output = false;
  std::string output;    // -o; otherwise the standard output
  bool help = false;     // -h, --help: the rest is not looked at
  bool version = false;  // --version: likewise
  MapSizing sizing;
};

// The exit status of a command line that cannot be used: an unknown option
// or a missing value, which the usage line follows, or rows that no frame
// of a frame map may have.
constexpr int kMapBadOption = 2;

// 0 when the command line can be used (or asks for the help or version
// before any mistake in it); otherwise the exit status to end with,
// kMapBadOption or 1 (any other mistake: no picture, a value out of
// range), with `error` the one-line reason.
int ParseMapCommandLine(int argc, const char* const* argv, MapCommand& command, std::string& error);

// The help, for --help.
const char* MapUsage();

// The one usage line printed after an unknown option or a missing value.
const char* MapUsageLine();
