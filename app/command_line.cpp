// The command line: two file names, then options -p -w -s -t -f -c.
#include <string>

#include "app/program.h"
#include "support/text.h"

namespace {

// Options are looked at by their first two characters; the value is the
// rest of the argument, at most 80 characters.
constexpr size_t kOptionValueLength = 80;

void ApplyOption(Program& p, const std::string& argument) {
  std::string code = UpperCase(argument.substr(0, 2));
  std::string value = argument.size() > 2 ? argument.substr(2, kOptionValueLength) : std::string();
  Settings& s = p.settings;
  if (code == "-P") {
    s.palette_number = ReadInteger(value);
  } else if (code == "-W") {
    s.view_width = ReadInteger(value);
  } else if (code == "-S") {
    s.save_width = ReadInteger(value);
  } else if (code == "-T") {
    int number = ReadInteger(value);
    if (number < 1) number = 1;
    if (number > 12) number = 12;
    s.charset_number = static_cast<int16_t>(number);
    BuildCharacterSet(p, number);
  } else if (code == "-F") {
    std::string answer = UpperCase(value);
    if (answer == "YES" || answer == "Y") s.fusion_marks = true;
  } else if (code == "-C") {
    SetCustomCharacters(p.charset, UpperCase(value));
    s.charset_number = kCustomCharacterSet;
  }
}

}  // namespace

void ParseCommandLine(Program& p, int argc, const char* const* argv) {
  Settings& s = p.settings;
  SetInputName(s, argc > 1 ? argv[1] : "");
  SetOutputName(s, argc > 2 ? argv[2] : "");
  for (int i = 3; i < argc; ++i) ApplyOption(p, argv[i]);

  if (s.output_name.empty()) SetOutputName(s, kDefaultOutputName);
  if (s.input_name.empty()) SetInputName(s, kDefaultInputName);
  if (s.palette_number < 1 || s.palette_number > kPaletteCount) s.palette_number = 1;
  if (s.view_width < kMinViewWidth || s.view_width > kMaxViewWidth) s.view_width = kDefaultViewWidth;
  if (s.save_width < kMinSaveWidth || s.save_width > kMaxSaveWidth) s.save_width = kDefaultSaveWidth;
  BuildPalette(p.palette, s.palette_number);
}
