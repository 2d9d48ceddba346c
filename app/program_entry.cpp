// The program entry: start-up, dispatch and the exit sequence.
#include <cstdio>
#include <cstring>

#include "app/menu.h"
#include "app/program.h"
#include "app/usage.h"
#include "console/widgets.h"

void ProgramStartUp(Program& p, RandomSource* random) {
  p.random = random;
  SetColors(p.console, kPlainBackground, kPlainForeground);
  ClearScreen(p.console);
  p.quit = false;
  BuildStandardCharacterSet(p.charset, 1);
  // Resets the whole struct, so the assignments below must follow it or they would be lost.
  p.settings = Settings{};
  p.settings.charset_number = 1;
  p.settings.view_width = kDefaultViewWidth;
  p.settings.save_width = kDefaultSaveWidth;
  p.settings.palette_number = 0;
  p.settings.fusion_marks = false;
}

void BuildCharacterSet(Program& p, int number) {
  if (number == kCustomCharacterSet) {
    PromptCustomMessage(p);
  } else {
    BuildStandardCharacterSet(p.charset, number);
  }
}

namespace {

// ClearScreen changes only the screen model, so ConsoleShow is needed to present it at once.
// ClearScreen also acts on a waiting break, which then ends the program in place of the caller's
// status.
void ExitSequence(Program& p) {
  SetForeground(p.console, kPlainForeground);
  SetBackground(p.console, kPlainBackground);
  ClearScreen(p.console);
  ConsoleShow(p.console);
}

}  // namespace

int ProgramEntry(Program& p, int argc, const char* const* argv) {
  // Tested before ParseCommandLine, so a help request leaves the settings untouched.
  if (argc > 1 && UsageRequested(argv[1])) {
    ShowUsage(p.console);
    ExitSequence(p);
    return 0;
  }
  ParseCommandLine(p, argc, argv);
  int status = 0;
  // argc counts the program name: "zemta in out" gives 3 and generates at once, while "zemta in"
  // gives 2 and goes on to the menu, or to the refusal without a terminal.
  if (argc > 2) {
    status = GenerateStereogram(p, p.settings.input_path, p.settings.output_path);
  } else if (!p.console.backend->Interactive()) {
    // With nobody to answer it the menu would wait for ever.
    const std::string why = p.terminal_refusal.empty() ? "the settings menu needs a terminal"
                                                       : "the settings menu cannot be shown: " + p.terminal_refusal;
    std::fprintf(stderr, "zemta: %s; give an input and an output name to generate without one\n", why.c_str());
    status = 2;
  } else {
    RunMenu(p);
  }
  ExitSequence(p);
  return status;
}
