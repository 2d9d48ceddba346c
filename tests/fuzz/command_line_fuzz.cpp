// Fuzz target: bytes split at every NUL into program arguments. They go
// through ParseCommandLine, whose result must always be a valid set of
// settings, and through its warnings, which must be printable lines; then
// through the whole program entry on a scripted console: the usage pages, a
// picture made in the sandbox, or the menu, which the keys after the
// arguments' end (Enter, Q) leave at once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "console/console.h"
#include "fuzz_support.h"
#include "generation/random.h"
#include "support/text.h"

namespace {

constexpr size_t kMostArguments = 16;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "command line fuzz: %s\n", what);
  std::abort();
}

void CheckSettings(const Program& p) {
  const Settings& s = p.settings;
  if (s.palette_number < 1 || s.palette_number > 14) Fail("palette number out of range");
  if (s.view_width < 30 || s.view_width > 80) Fail("view width out of range");
  if (s.save_width < 25 || s.save_width > 255) Fail("save width out of range");
  if (s.charset_number < 1 || s.charset_number > 13) Fail("character set out of range");
  if (p.palette.count < 1 || p.palette.count > 8) Fail("no palette built");
  if (s.charset_number != 13 && p.charset.count < 1) Fail("an empty standard character set");
  if (s.charset_number == 13 && p.charset.count > 80) Fail("a custom message longer than 80");
  // A message is outside text: no control byte of it reaches a cell. (The
  // standard set "Everything" holds 127, whose glyph is a house, as ever.)
  for (int i = 0; s.charset_number == 13 && i < p.charset.count; ++i) {
    if (p.charset.chars[i] < 32 || p.charset.chars[i] == 127) Fail("a control byte in the message");
  }
  if (s.input_name.empty() || s.output_name.empty()) Fail("an empty name after the defaults");
  if (s.input_name != UpperCase(s.input_path) || s.output_name != UpperCase(s.output_path))
    Fail("a shown name that is not the typed one upper-cased");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnterSandbox();
  std::vector<std::string> arguments{"zemta"};
  std::string current;
  for (char c : SandboxedText(data, size)) {
    if (c != '\0') {
      current += c;
      continue;
    }
    arguments.push_back(current);
    current.clear();
    if (arguments.size() > kMostArguments) break;
  }
  if (!current.empty() && arguments.size() <= kMostArguments) arguments.push_back(current);
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size());

  {
    auto keys = std::make_unique<FuzzKeys>(std::string());
    auto program = std::make_unique<Program>();
    ConsoleInit(program->console, keys.get());
    ClockRandom random(1);
    ProgramStartUp(*program, &random);
    ParseCommandLine(*program, argc, argv.data());
    CheckSettings(*program);
    // What the command line says about itself goes to a terminal: one line
    // each, nothing that a terminal would take as a command.
    std::vector<std::string> lines = CommandLineWarnings(argc, argv.data());
    if (lines.size() > static_cast<size_t>(argc)) Fail("more warnings than arguments");
    lines.push_back(MissingOutputName(argc, argv.data()));
    lines.push_back(RefusedMessage(argc, argv.data()));
    for (const std::string& line : lines) {
      if (EscapeControls(line) != line) Fail("a control byte in a warning");
    }
  }
  {
    auto keys = std::make_unique<FuzzKeys>(std::string());
    auto program = std::make_unique<Program>();
    ConsoleInit(program->console, keys.get());
    ClockRandom random(2);
    ProgramStartUp(*program, &random);
    int status = ProgramEntry(*program, argc, argv.data());
    if (status != 0 && status != 1) Fail("an exit status other than 0 and 1");
  }
  FuzzLeaveSandbox();
  return 0;
}
