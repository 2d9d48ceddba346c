// zemta: turns a depth map of digits into a random-character autostereogram
// saved as an ANSI text file, drawing the picture on an 80x25 text console.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/plain_answers.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "console/terminal_backend.h"
#include "app/program.h"
#include "generation/random.h"
#include "support/shutdown.h"

namespace {

// The run's state lives outside main's frame so that the shutdown, which runs
// at exit, still finds the console and its backend.
Program g_program;
HeadlessBackend g_headless;
std::unique_ptr<ConsoleBackend> g_terminal;

}  // namespace

int main(int argc, char** argv) {
  // The plain-text answers end like any filter: a pager closed early ends
  // them quietly by SIGPIPE.
  int answered = 0;
  if (AnswerWithoutConsole(argc, argv, isatty(STDOUT_FILENO) == 1, answered)) return answered;
  // A closed pipe and a file-size limit are write errors like any other,
  // reported where the write was made, not deaths by signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::string refusal;
  g_terminal = OpenTerminal(&refusal);
  ConsoleInit(g_program.console, g_terminal ? g_terminal.get() : &g_headless);
  SupportStartUp(g_program.console, argc > 0 ? argv[0] : "");
  ClockRandom random;
  ProgramStartUp(g_program, &random);
  g_program.terminal_refusal = refusal;
#ifdef ZEMTA_ONE_THREAD
  // zemta-one-thread, the bench's measure of what the threads are worth.
  g_program.one_thread = true;
#endif
  int status = ProgramEntry(g_program, argc, argv);
  std::exit(status);
}
