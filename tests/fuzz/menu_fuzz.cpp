// Fuzz target: the settings menu driven by key bytes, ending with Q.
//
// Input: the length of an input name given as the one argument (0: none)
// and that name, then the keys. Every '/' becomes '_', so the names typed
// stay inside the sandbox, where C makes its pictures from a small
// YIN_YANG.RAW. After Q every setting must be inside its range and the
// active palette and character set those the settings name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/menu.h"
#include "app/program.h"
#include "console/console.h"
#include "fuzz_support.h"
#include "generation/random.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "menu fuzz: %s\n", what);
  std::abort();
}

void CheckSettings(const Program& p) {
  const Settings& s = p.settings;
  if (!p.quit) Fail("the menu ended without the quit flag");
  if (s.palette_number < 1 || s.palette_number > 14) Fail("palette number out of range");
  if (s.view_width < 30 || s.view_width > 80) Fail("view width out of range");
  if (s.save_width < 25 || s.save_width > 255) Fail("save width out of range");
  if (s.charset_number < 1 || s.charset_number > 13) Fail("character set out of range");
  Palette palette{};
  BuildPalette(palette, s.palette_number);
  if (palette.count != p.palette.count) Fail("the palette is not the one selected");
  for (int i = 0; i < palette.count; ++i) {
    if (palette.colours[i] != p.palette.colours[i]) Fail("the palette is not the one selected");
  }
  if (s.charset_number == 13) {
    if (p.charset.count > 20) Fail("a typed message longer than its field");
    for (int i = 0; i < p.charset.count; ++i) {
      // The field takes the letters of code page 437, 128 to 255 among
      // them, and never a control byte.
      if (p.charset.chars[i] < 32 || p.charset.chars[i] == 127) Fail("a typed message with a control code");
    }
  } else {
    CharacterSet set{};
    BuildStandardCharacterSet(set, s.charset_number);
    if (set.count != p.charset.count) Fail("the character set is not the one selected");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnterSandbox();
  const std::string text = SandboxedText(data, size);
  FuzzBytes bytes{reinterpret_cast<const uint8_t*>(text.data()), text.size()};
  std::vector<std::string> arguments;
  if (size_t length = bytes.Byte()) arguments.push_back(bytes.Take(length));
  const std::string keys = bytes.Rest();

  auto backend = std::make_unique<FuzzKeys>(keys);
  auto program = std::make_unique<Program>();
  Program& p = *program;
  ConsoleInit(p.console, backend.get());
  ClockRandom random(3);
  ProgramStartUp(p, &random);
  std::vector<const char*> argv{"zemta"};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  ParseCommandLine(p, static_cast<int>(argv.size()), argv.data());
  RunMenu(p);
  CheckSettings(p);
  FuzzLeaveSandbox();
  return 0;
}
