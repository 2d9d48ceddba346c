// zemta-map's arguments.
#include "depthmap/map_command_line.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "depthmap/font_lookup.h"
#include "depthmap/gif_reader.h"
#include "depthmap/text_map.h"
#include "support/command_options.h"
#include "support/cp437.h"
#include "support/frame_map.h"
#include "support/picture_geometry.h"
#include "support/text.h"

namespace {

// zemta reads at most this much of a short option's value (of -c, this many
// code page 437 letters: CommandLineMessage).
constexpr size_t kOptionValueLength = 80;

// The codes of the options that have no short form.
enum : int {
  kVersion = 256,
  kInvert,
  kText,
  kFont,
  kColumns,
  kRows,
  kLevels,
  kScroll,
  kRise,
  kFrames,
};

// zemta's options in either case, their values joined or apart but never
// missing ("-c" alone is the empty message); -o and -h.
constexpr char kShortOptions[] = "hw::W::t::T::c::C::p::P::s::S::f::F::o:";

constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"invert", no_argument, nullptr, kInvert},
    {"text", required_argument, nullptr, kText},
    {"font", required_argument, nullptr, kFont},
    {"output", required_argument, nullptr, 'o'},
    {"columns", required_argument, nullptr, kColumns},
    {"rows", required_argument, nullptr, kRows},
    {"levels", required_argument, nullptr, kLevels},
    {"scroll", no_argument, nullptr, kScroll},
    {"rise", no_argument, nullptr, kRise},
    {"frames", required_argument, nullptr, kFrames},
    {nullptr, 0, nullptr, 0},
};

// A whole number for this program's own options: decimal, or hex after
// "$", nothing else around it. False when it is none.
bool ReadStrictNumber(const std::string& text, long& value) {
  size_t i = text.size() > 0 && text[0] == '+' ? 1 : 0;
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return false;
  value = 0;
  for (; i < text.size(); ++i) {
    int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return false;
    value = value * (hex ? 16 : 10) + digit;
    if (value > 1000000) value = 1000000;  // out of every range anyway
  }
  return true;
}

bool ReadRanged(const std::string& option, const std::string& text, int low, int high, int& out, std::string& error) {
  long value = 0;
  if (!ReadStrictNumber(text, value)) {
    error = option + " " + text + ": not a number";
    return false;
  }
  if (value < low || value > high) {
    error = option + " " + text + ": out of range (" + std::to_string(low) + ".." + std::to_string(high) + ")";
    return false;
  }
  out = static_cast<int>(value);
  return true;
}

}  // namespace

int ParseMapCommandLine(int argc, const char* const* argv, MapCommand& command, std::string& error) {
  command = MapCommand{};
  std::vector<CommandItem> items;
  std::string bad_option;
  const bool read = ReadCommandItems(argc, argv, kShortOptions, kLongOptions, items, bad_option);
  // The help or the version asked for before any mistake is the answer.
  for (const CommandItem& item : items) {
    if (item.code == 'h') command.help = true;
    if (item.code == kVersion) command.version = true;
    if (command.help || command.version) return 0;
  }
  if (!read) {
    error = bad_option;
    return kMapBadOption;
  }
  int view_width = 0;
  bool custom = false;
  std::string message;
  bool have_image = false;
  for (const CommandItem& item : items) {
    const std::string& value = item.value;
    switch (item.code) {
      case kOperand:
        command.images.push_back(value);
        have_image = true;
        break;
      case kScroll: command.scroll = true; break;
      case kRise: command.rise = true; break;
      case kFrames:
        if (!ReadRanged("--frames", value, kMinFrames, static_cast<int>(kMaxFrames), command.frames, error)) return 1;
        break;
      case kInvert: command.sizing.invert = true; break;
      case kText:
        command.text = value;
        command.have_text = true;
        break;
      case kFont:
        command.font = value;
        command.have_font = true;
        break;
      case 'o':
        command.output = value;
        command.have_output = true;
        break;
      case kColumns:
        if (!ReadRanged("--columns", value, kMinMapColumns, kMaxMapColumns, command.sizing.columns, error)) return 1;
        break;
      case kRows:
        if (!ReadRanged("--rows", value, kMinMapRows, kMaxMapRows, command.sizing.rows, error)) return 1;
        break;
      case kLevels:
        if (!ReadRanged("--levels", value, kMinMapLevels, kMaxMapLevels, command.sizing.levels, error)) return 1;
        break;
      // zemta's options, with the values as zemta reads them.
      case 'w':
      case 'W': view_width = ReadInteger(value.substr(0, kOptionValueLength)); break;
      case 't':
      case 'T': custom = false; break;
      case 'c':
      case 'C':
        // zemta refuses a message with a control character, so no picture
        // has one to be made for.
        if (const long at = FindControl(value); at >= 0) {
          error = "-c " + value + ": a message cannot hold the control character " +
                  EscapeControls(value.substr(static_cast<size_t>(at), 1));
          return 1;
        }
        message = CommandLineMessage(value);
        custom = true;
        break;
      default:  // -p, -s, -f: the picture's, not the map's
        break;
    }
  }
  if (command.have_text && have_image) {
    error = "either a picture or --text, not both";
    return 1;
  }
  if (!command.have_text && !have_image) {
    error = "no picture given (or --text WORDS)";
    return 1;
  }
  if (command.have_font && !command.have_text) {
    error = "--font is for --text";
    return 1;
  }
  const bool moving = command.scroll || command.rise;
  if (moving && !command.have_text) {
    error = std::string(command.scroll ? "--scroll" : "--rise") + " is for --text";
    return 1;
  }
  if (command.frames != 0 && !moving) {
    error = "--frames is for --text with --scroll or --rise";
    return 1;
  }
  // A map of several frames: the rows set must fit in one.
  if ((moving || command.images.size() > 1) && command.sizing.rows > kMaxFrameRows) {
    error = FrameRowsRefusal(command.sizing.rows);
    return kMapBadOption;
  }
  if (command.have_output && command.output.empty()) {
    error = "-o needs a file name";
    return 1;
  }
  command.sizing.view_width = view_width < kMinViewWidth || view_width > kMaxViewWidth ? kDefaultViewWidth : view_width;
  // S counts the message's code page 437 letters, as zemta's set does. An
  // empty message draws blanks, one at a time: S is 1, as in zemta.
  command.sizing.separation =
      custom ? std::clamp(static_cast<int>(message.size()), 1, kMaxStartSeparation) : kDefaultSeparation;
  return 0;
}

// The help, in two parts around the default font's name.
constexpr const char* kUsageBeforeFont =
    "usage: zemta-map IMAGE... [-o MAP] [-w<n>] [-t<n>] [-c<message>] [--columns N]\n"
    "                 [--rows N] [--levels N] [--invert]\n"
    "       zemta-map --text WORDS [--scroll] [--rise] [--frames N] [-o MAP]\n"
    "                 [--font NAME|FILE] [the same sizing options]\n"
    "       zemta-map -h|--help, zemta-map --version\n"
    "Writes a depth map for zemta (digits 0-9, CR LF lines) to MAP or the standard\n"
    "output.\n"
    "IMAGE: PNG, JPEG, GIF or Netpbm (PBM/PGM/PPM/PAM), told by content; - reads the\n"
    "  standard input. Several pictures, or an animated GIF, make a frame map: each\n"
    "  picture (each GIF frame as the GIF shows it) one frame, a form feed line\n"
    "  between frames, each of at most 24 rows.\n"
    "Bright is near; --invert makes bright far. Transparent parts are far.\n"
    "-w, -t, -c: the picture's options as zemta takes them; the map is made for it:\n"
    "  columns view width - S - 1 (S is 12, or the -c message length up to 20),\n"
    "  rows from the picture's shape, depths 0..min(5, S - 3), easy to fuse.\n"
    "  zemta's -p, -s and -f are taken too and change nothing.\n"
    "--columns N (1..255), --rows N (1..10000; 1..24 for frames), --levels N\n"
    "  (2..10) set them instead.\n"
    "--text: words raised to the nearest level, \\n breaks a line; --font: an\n"
    "  installed font's name (default ";
constexpr const char* kUsageAfterFont =
    "),\n  a font file, or a FIGlet .flf font.\n"
    "--scroll: the words, as tall as they fit, travel from the right edge to the\n"
    "  left, one column a frame; --rise: they come up from the far plane to the\n"
    "  front and go back; both: they rise and fall as they travel. --frames N\n"
    "  (3..10000): that many frames (default: a whole pass; 24 to rise).\n"
    "-o MAP, --output MAP: the file to write, replaced only once the map is complete.\n"
    "Options may come before or after IMAGE; a value is joined to its option (-w60,\n"
    "--rows=20) or is the next argument (-w 60, --rows 20; for zemta's options only\n"
    "when it does not begin with -, so -c alone is the empty message); -- ends the\n"
    "options.\n"
    "Exit status: 0 written; 2 an unknown option, a missing value, or --rows past 24\n"
    "for frames; 1 any other mistake: a value out of range, a picture, words, font\n"
    "or file it cannot use.\n";

const char* MapUsage() {
  static const std::string usage = std::string(kUsageBeforeFont) + kDefaultFontName + kUsageAfterFont;
  return usage.c_str();
}

const char* MapUsageLine() { return "usage: zemta-map IMAGE|--text WORDS [-o MAP] [options] (--help lists them)\n"; }
