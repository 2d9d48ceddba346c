// The command line: two file names, then options -p -w -s -t -f -c and the
// long options --seed, --title, --author and --group.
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
    if (number > kStandardCharacterSetCount) number = kStandardCharacterSetCount;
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

// A long option, "--name value" or "--name=value": true when argv[i] is
// one, with its value (empty when none follows), i moved past the value.
bool LongOption(int argc, const char* const* argv, int& i, const std::string& name, std::string* value) {
  const std::string argument = argv[i];
  if (argument == name) {
    *value = i + 1 < argc ? argv[++i] : "";
    return true;
  }
  if (argument.compare(0, name.size() + 1, name + "=") == 0) {
    *value = argument.substr(name.size() + 1);
    return true;
  }
  return false;
}

// --seed N: a decimal number up to 4294967295 seeds the pictures' random
// source, so that the same seed and settings give the same picture; any
// other value is ignored like an unknown option and the clock seeds it.
void ApplySeed(Program& p, const std::string& value) {
  if (value.empty() || value.size() > 10 || value.find_first_not_of("0123456789") != std::string::npos) return;
  const unsigned long long seed = std::stoull(value);
  if (seed > 0xFFFFFFFFull) return;
  p.seeded_random = ClockRandom(static_cast<uint32_t>(seed));
  p.random = &p.seeded_random;
}

}  // namespace

void ParseCommandLine(Program& p, int argc, const char* const* argv) {
  Settings& s = p.settings;
  SetInputName(s, argc > 1 ? argv[1] : "");
  SetOutputName(s, argc > 2 ? argv[2] : "");
  for (int i = 3; i < argc; ++i) {
    std::string value;
    if (LongOption(argc, argv, i, "--seed", &value)) {
      ApplySeed(p, value);
    } else if (LongOption(argc, argv, i, "--title", &value)) {
      p.record.wanted = true;
      p.record.title = value;
    } else if (LongOption(argc, argv, i, "--author", &value)) {
      p.record.wanted = true;
      p.record.author = value;
    } else if (LongOption(argc, argv, i, "--group", &value)) {
      p.record.wanted = true;
      p.record.group = value;
    } else {
      ApplyOption(p, argv[i]);
    }
  }

  if (s.output_name.empty()) SetOutputName(s, kDefaultOutputName);
  if (s.input_name.empty()) SetInputName(s, kDefaultInputName);
  if (s.palette_number < 1 || s.palette_number > kPaletteCount) s.palette_number = 1;
  if (s.view_width < kMinViewWidth || s.view_width > kMaxViewWidth) s.view_width = kDefaultViewWidth;
  if (s.save_width < kMinSaveWidth || s.save_width > kMaxSaveWidth) s.save_width = kDefaultSaveWidth;
  BuildPalette(p.palette, s.palette_number);
}
