// zemta-map's arguments.
#include "depthmap/map_command_line.h"

#include <algorithm>
#include <cstdint>

#include "support/picture_geometry.h"
#include "support/text.h"

namespace {

constexpr size_t kOptionValueLength = 80;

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

bool ReadRanged(const std::string& option, const std::string& text, int low, int high, int& out,
                std::string& error) {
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

bool ParseMapCommandLine(int argc, const char* const* argv, MapCommand& command, std::string& error) {
  command = MapCommand{};
  int view_width = 0;
  bool custom = false;
  std::string message;
  bool have_image = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    // A long option's value is the next argument, or follows "=".
    auto long_value = [&](const std::string& name, std::string& value) {
      if (argument == name) {
        if (i + 1 >= argc) {
          error = name + " needs a value";
          return false;
        }
        value = argv[++i];
        return true;
      }
      value = argument.substr(name.size() + 1);
      return true;
    };
    auto is = [&](const std::string& name) {
      return argument == name || argument.rfind(name + "=", 0) == 0;
    };
    std::string value;
    if (argument == "--help" || argument == "-h") {
      command.help = true;
    } else if (argument == "--invert") {
      command.sizing.invert = true;
    } else if (is("--text")) {
      if (!long_value("--text", command.text)) return false;
      command.have_text = true;
    } else if (is("--font")) {
      if (!long_value("--font", command.font)) return false;
      command.have_font = true;
    } else if (is("--output")) {
      if (!long_value("--output", command.output)) return false;
      command.have_output = true;
    } else if (is("--columns")) {
      if (!long_value("--columns", value) ||
          !ReadRanged("--columns", value, kMinMapColumns, kMaxMapColumns, command.sizing.columns, error)) {
        return false;
      }
    } else if (is("--rows")) {
      if (!long_value("--rows", value) ||
          !ReadRanged("--rows", value, kMinMapRows, kMaxMapRows, command.sizing.rows, error)) {
        return false;
      }
    } else if (is("--levels")) {
      if (!long_value("--levels", value) ||
          !ReadRanged("--levels", value, kMinMapLevels, kMaxMapLevels, command.sizing.levels, error)) {
        return false;
      }
    } else if (argument.rfind("--", 0) == 0) {
      error = "unknown option " + argument;
      return false;
    } else if (argument.rfind("-o", 0) == 0) {
      if (argument.size() > 2) {
        command.output = argument.substr(2);
      } else if (i + 1 < argc) {
        command.output = argv[++i];
      } else {
        error = "-o needs a file name";
        return false;
      }
      command.have_output = true;
    } else if (argument.size() >= 2 && argument[0] == '-') {
      // zemta's options, by their first two characters in either case.
      std::string code = UpperCase(argument.substr(0, 2));
      std::string option_value = argument.substr(2, kOptionValueLength);
      if (code == "-W") {
        view_width = ReadInteger(option_value);
      } else if (code == "-T") {
        custom = false;
      } else if (code == "-C") {
        message = UpperCase(option_value);
        custom = true;
      } else if (code != "-P" && code != "-S" && code != "-F") {
        error = "unknown option " + argument;
        return false;
      }
    } else if (!have_image) {
      command.image = argument;
      have_image = true;
    } else {
      error = "one picture at a time: " + argument + " is a second one";
      return false;
    }
  }
  if (command.help) return true;
  if (command.have_text && have_image) {
    error = "either a picture or --text, not both";
    return false;
  }
  if (!command.have_text && !have_image) {
    error = "no picture given (or --text WORDS)";
    return false;
  }
  if (command.have_font && !command.have_text) {
    error = "--font is for --text";
    return false;
  }
  if (command.have_output && command.output.empty()) {
    error = "-o needs a file name";
    return false;
  }
  command.sizing.view_width =
      view_width < kMinViewWidth || view_width > kMaxViewWidth ? kDefaultViewWidth : view_width;
  // An empty message draws blanks, one at a time: S is 1, as in zemta.
  command.sizing.separation =
      custom ? std::clamp(static_cast<int>(message.size()), 1, kMaxStartSeparation) : kDefaultSeparation;
  return true;
}

const char* MapUsage() {
  return "usage: zemta-map IMAGE [-o MAP] [-w<n>] [-t<n>] [-c<message>] [--columns N] [--rows N]\n"
         "                 [--levels N] [--invert]\n"
         "       zemta-map --text WORDS [-o MAP] [--font NAME|FILE] [the same sizing options]\n"
         "Writes a depth map for zemta (digits 0-9, CR LF lines) to MAP or the standard output.\n"
         "IMAGE: PNG, JPEG or Netpbm (PBM/PGM/PPM), told by content; - reads the standard input.\n"
         "Bright is near; --invert makes bright far. Transparent parts are far.\n"
         "-w, -t, -c: the picture's options as zemta takes them; the map is made for it:\n"
         "  columns view width - S - 1 (S is 12, or the -c message length up to 20),\n"
         "  rows from the picture's shape, levels 0..min(9, S - 3).\n"
         "--columns N (1..255), --rows N (1..10000), --levels N (2..10) set them instead.\n"
         "--text: words raised to the nearest level, \\n breaks a line; --font: an installed\n"
         "  font's name (default DejaVu Sans:bold), a font file, or a FIGlet .flf font.\n";
}
