// zemta: turns a depth map of digits into a random-character autostereogram
// saved as an ANSI text file, drawing the picture on an 80x25 text console.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/plain_answers.h"
#include "app/program.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "console/terminal_backend.h"
#include "console/terminal_signals.h"
#include "generation/random.h"
#include "support/directory.h"
#include "support/endings.h"
#include "support/shutdown.h"

namespace {

// The run's state lives outside main's frame so that the shutdown, which runs
// at exit, still finds the console and its backend.
Program g_program;
HeadlessBackend g_headless;
std::unique_ptr<ConsoleBackend> g_terminal;
int g_start_mode = 0;

// The shutdown's one step: the console back in the mode it was found in,
// then the errors its screen showed, on the standard error, where they
// stay once the screen is gone.
void RestoreConsole() {
  SetTextMode(g_program.console, g_start_mode);
  for (const std::string& notice : g_program.console.held_notices) g_headless.Notice(notice);
  g_program.console.held_notices.clear();
}

int Run(int argc, char** argv) {
  std::string refusal;
  int failure = 0;
  g_terminal = OpenTerminal(&refusal, &failure);
  if (failure == ENOMEM) throw std::bad_alloc();
  if (failure != 0) {
    std::fprintf(stderr, "zemta: cannot open the terminal: %s\n", std::strerror(failure));
    return 1;
  }
  ConsoleInit(g_program.console, g_terminal ? g_terminal.get() : &g_headless);
  g_program.console.stop = SupportExit;
  g_start_mode = GetTextMode(g_program.console);
  SupportStartUp(RestoreConsole);
  ClockRandom random;
  ProgramStartUp(g_program, &random);
  g_program.program_path = ProgramPath(argc > 0 ? argv[0] : nullptr);
  g_program.terminal_refusal = refusal;
#ifdef ZEMTA_ONE_THREAD
  // zemta-one-thread, the bench's measure of what the threads are worth.
  g_program.one_thread = true;
#endif
  return ProgramEntry(g_program, argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  // An exception nobody caught, on any thread: out of memory ends the
  // program with its line and status 1 after the crash restore (the
  // program's thread may be drawing meanwhile); anything else aborts, and
  // SIGABRT restores.
  EndOnOutOfMemory("zemta", TerminalSignalsRestoreNow);
  // The plain-text answers end like any filter: a pager closed early ends
  // them quietly by SIGPIPE.
  int answered = 0;
  if (AnswerWithoutConsole(argc, argv, isatty(STDOUT_FILENO) == 1, answered)) return answered;
  int status = 1;
  try {
    status = Run(argc, argv);
  } catch (const std::bad_alloc&) {
    SupportShutDown();
    WriteOutOfMemoryLine();
    std::exit(1);
  }
  SupportExit(status);
}
