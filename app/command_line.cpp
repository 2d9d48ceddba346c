// The command line: two file names, then options -p -w -s -t -f -c and the
// long options --seed, --title, --author, --group, --cross-eyed and --steady;
// and what
// it says about the arguments it cannot use.
#include "app/command_line.h"

#include <cstdint>
#include <string>

#include "app/program.h"
#include "app/usage.h"
#include "support/cp437.h"
#include "support/text.h"

namespace {

// The command line's shape, after each complaint about it.
constexpr char kCommandLineShape[] = "(zemta <infile> <outfile> [options])";

enum class Option {
  kNone,  // not an option of this program: ignored
  kPalette,
  kViewWidth,
  kSaveWidth,
  kCharacterSet,
  kFusionMarks,
  kMessage,
  kSeed,
  kTitle,
  kAuthor,
  kGroup,
  kCrossEyed,
  kSteady,
};

// Short options are known by their first two characters in either case;
// the value is the rest of the argument, at most 80 characters (for -c, 80
// code page 437 letters: CommandLineMessage cuts it once it is converted).
constexpr size_t kOptionValueLength = 80;

struct Named {
  const char* name;
  Option option;
  bool takes_value = true;  // a long option's value; a flag takes none
};

constexpr Named kShortOptions[] = {
    {"-P", Option::kPalette},      {"-W", Option::kViewWidth},   {"-S", Option::kSaveWidth},
    {"-T", Option::kCharacterSet}, {"-F", Option::kFusionMarks}, {"-C", Option::kMessage},
};

// Long options are known by their whole name, alone (the value is the next
// argument) or followed by "=" and the value; a flag by its name alone.
constexpr Named kLongOptions[] = {
    {"--seed", Option::kSeed},
    {"--title", Option::kTitle},
    {"--author", Option::kAuthor},
    {"--group", Option::kGroup},
    {"--cross-eyed", Option::kCrossEyed, false},
    {"--steady", Option::kSteady, false},
};

// One option as the command line gives it.
struct OptionArgument {
  Option option = Option::kNone;
  std::string value;
  std::string typed;  // as given; a long option's value apart after a blank
};

// The long option an argument names; `value_attached` says whether its
// value follows "=", `takes_value` whether it has one.
Option LongOptionNamed(const std::string& argument, bool* value_attached, bool* takes_value = nullptr) {
  for (const Named& named : kLongOptions) {
    const std::string name = named.name;
    const bool alone = argument == name;
    if (alone || (named.takes_value && argument.compare(0, name.size() + 1, name + "=") == 0)) {
      *value_attached = !alone;
      if (takes_value != nullptr) *takes_value = named.takes_value;
      return named.option;
    }
  }
  return Option::kNone;
}

Option ShortOptionNamed(const std::string& argument) {
  const std::string code = UpperCase(argument.substr(0, 2));
  for (const Named& named : kShortOptions) {
    if (code == named.name) return named.option;
  }
  return Option::kNone;
}

// Reads argv[i] as an option; i is moved past a long option's value given
// as the next argument (an empty value when none follows).
OptionArgument ReadOption(int argc, const char* const* argv, int& i) {
  OptionArgument read;
  const std::string argument = argv[i];
  read.typed = argument;
  bool attached = false;
  bool takes_value = true;
  read.option = LongOptionNamed(argument, &attached, &takes_value);
  if (read.option != Option::kNone) {
    if (!takes_value) {
      // A flag: the next argument is an argument of its own.
    } else if (attached) {
      read.value = argument.substr(argument.find('=') + 1);
    } else if (i + 1 < argc) {
      read.value = argv[++i];
      read.typed += " " + read.value;
    }
    return read;
  }
  read.option = ShortOptionNamed(argument);
  if (argument.size() > 2) {
    read.value = argument.substr(2, read.option == Option::kMessage ? std::string::npos : kOptionValueLength);
  }
  return read;
}

bool IsNumberOption(Option option) {
  return option == Option::kPalette || option == Option::kViewWidth || option == Option::kSaveWidth ||
         option == Option::kCharacterSet;
}

// -f: yes or y in any case turns the marks on; no and n are the other
// answers; anything else changes nothing.
bool FusionYes(const std::string& value) {
  const std::string answer = UpperCase(value);
  return answer == "YES" || answer == "Y";
}

bool FusionNo(const std::string& value) {
  const std::string answer = UpperCase(value);
  return answer == "NO" || answer == "N";
}

// --seed N: a decimal number up to 4294967295, nothing else.
bool ReadSeed(const std::string& value, uint32_t& seed) {
  if (value.empty() || value.size() > 10 || value.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const unsigned long long number = std::stoull(value);
  if (number > 0xFFFFFFFFull) return false;
  seed = static_cast<uint32_t>(number);
  return true;
}

std::string Quoted(const std::string& text) { return "'" + EscapeControls(text) + "'"; }

void ApplyOption(Program& p, const OptionArgument& read) {
  Settings& s = p.settings;
  switch (read.option) {
    case Option::kPalette: s.palette_number = ReadInteger(read.value); break;
    case Option::kViewWidth: s.view_width = ReadInteger(read.value); break;
    case Option::kSaveWidth: s.save_width = ReadInteger(read.value); break;
    case Option::kCharacterSet: {
      int number = ReadInteger(read.value);
      if (number < 1) number = 1;
      if (number > kStandardCharacterSetCount) number = kStandardCharacterSetCount;
      s.charset_number = static_cast<int16_t>(number);
      BuildCharacterSet(p, number);
      break;
    }
    case Option::kFusionMarks:
      if (FusionYes(read.value)) s.fusion_marks = true;
      break;
    case Option::kMessage:
      SetCustomCharacters(p.charset, CommandLineMessage(read.value));
      s.charset_number = kCustomCharacterSet;
      break;
    case Option::kSeed: {
      // A seed that is no number is ignored: the clock seeds the pictures.
      uint32_t seed = 0;
      if (ReadSeed(read.value, seed)) {
        p.seeded_random = ClockRandom(seed);
        p.random = &p.seeded_random;
      }
      break;
    }
    case Option::kTitle:
      p.record.wanted = true;
      p.record.title = read.value;
      break;
    case Option::kAuthor:
      p.record.wanted = true;
      p.record.author = read.value;
      break;
    case Option::kGroup:
      p.record.wanted = true;
      p.record.group = read.value;
      break;
    case Option::kCrossEyed: p.settings.cross_eyed = true; break;
    case Option::kSteady: p.settings.steady = true; break;
    case Option::kNone: break;
  }
}

// The warning for one option as read, or empty.
std::string Warning(const OptionArgument& read) {
  int16_t number = 0;
  uint32_t seed = 0;
  if (read.option == Option::kNone) return "ignoring " + Quoted(read.typed);
  if (IsNumberOption(read.option) && !ReadsAsInteger(read.value, number)) {
    return Quoted(read.typed) + (read.value.empty() ? ": no number" : ": not a number") + "; the default is used";
  }
  if (read.option == Option::kFusionMarks && !FusionYes(read.value) && !FusionNo(read.value)) {
    return "ignoring " + Quoted(read.typed) + ": not yes or no";
  }
  if (read.option == Option::kSeed && !ReadSeed(read.value, seed)) {
    return "ignoring " + Quoted(read.typed) + ": not a number from 0 to 4294967295";
  }
  return "";
}

}  // namespace

bool IsProgramOption(const std::string& argument) {
  bool attached = false;
  return UsageRequested(argument.c_str()) || VersionRequested(argument.c_str()) ||
         ShortOptionNamed(argument) != Option::kNone || LongOptionNamed(argument, &attached) != Option::kNone;
}

std::string MissingOutputName(int argc, const char* const* argv) {
  if (argc < 3 || !IsProgramOption(argv[2])) return "";
  return "the output name is missing: " + Quoted(argv[2]) + " is an option " + kCommandLineShape;
}

std::string MisplacedFirstArgument(int argc, const char* const* argv) {
  if (argc < 2) return "";
  const std::string first = argv[1];
  if (UsageRequested(argv[1]) || VersionRequested(argv[1])) return "";
  if (IsProgramOption(first)) return "the map name is missing: " + Quoted(first) + " is an option " + kCommandLineShape;
  // No map is named "--something" but by a mistake: a long option zemta
  // does not know.
  if (first.size() > 2 && first.compare(0, 2, "--") == 0) {
    return "unknown option " + Quoted(first) + " " + kCommandLineShape;
  }
  return "";
}

std::string RefusedMessage(int argc, const char* const* argv) {
  for (int i = 3; i < argc; ++i) {
    const OptionArgument read = ReadOption(argc, argv, i);
    if (read.option != Option::kMessage) continue;
    const long at = FindControl(read.value);
    if (at < 0) continue;
    return Quoted(read.typed) + ": a message cannot hold the control character " +
           EscapeControls(read.value.substr(static_cast<size_t>(at), 1));
  }
  return "";
}

std::vector<std::string> CommandLineWarnings(int argc, const char* const* argv) {
  std::vector<std::string> warnings;
  for (int i = 3; i < argc; ++i) {
    std::string warning = Warning(ReadOption(argc, argv, i));
    if (!warning.empty()) warnings.push_back(warning);
  }
  return warnings;
}

void ParseCommandLine(Program& p, int argc, const char* const* argv) {
  Settings& s = p.settings;
  SetInputName(s, argc > 1 ? argv[1] : "");
  SetOutputName(s, argc > 2 ? argv[2] : "");
  for (int i = 3; i < argc; ++i) ApplyOption(p, ReadOption(argc, argv, i));

  if (s.output_name.empty()) SetOutputName(s, kDefaultOutputName);
  if (s.input_name.empty()) SetInputName(s, kDefaultInputName);
  if (s.palette_number < 1 || s.palette_number > kPaletteCount) s.palette_number = 1;
  if (s.view_width < kMinViewWidth || s.view_width > kMaxViewWidth) s.view_width = kDefaultViewWidth;
  if (s.save_width < kMinSaveWidth || s.save_width > kMaxSaveWidth) s.save_width = kDefaultSaveWidth;
  BuildPalette(p.palette, s.palette_number);
}
