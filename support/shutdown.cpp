// The start-up layer around the program entry, its shutdown at every end of
// the program, and the run-time error stop.
#include "support/shutdown.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "support/directory.h"

namespace {

// What the shutdown needs at exit, when nothing can be handed to it: the
// program's one piece of global state outside the signal flags.
struct SupportState {
  Console* console = nullptr;
  int start_mode = 0;
  Directories directories;
  bool registered = false;  // SupportShutDown is waiting to run at exit
  bool shut_down = false;   // SupportShutDown has begun
};

SupportState g_support;

}  // namespace

void SupportStartUp(Console& console, const char* argv0) {
  // Registered first, so that a stop during the start-up still restores.
  g_support.console = &console;
  if (!g_support.registered) {
    std::atexit(SupportShutDown);
    g_support.registered = true;
  }
  g_support.start_mode = GetTextMode(console);
  StartDirectory(g_support.directories);
  int status = ChangeDirectory(ProgramDirectory(g_support.directories, argv0));
  if (status != 0) RunTimeError(status, "SupportStartUp");
}

void SupportShutDown() {
  if (!g_support.registered || g_support.shut_down) return;
  g_support.shut_down = true;
  int status = ChangeDirectory(StartDirectory(g_support.directories));
  // The terminal comes back even when the start directory cannot: a
  // terminal left in the program's mode would outlast the program.
  SetTextMode(*g_support.console, g_support.start_mode);
  if (status != 0) RunTimeError(status, "SupportShutDown");
}

void RunTimeError(int status, const char* where) {
  // Inside the shutdown (or once it has run) this returns at once.
  SupportShutDown();
  std::fflush(stdout);
  std::fprintf(stderr, "Runtime error %03d at %s.\n", status, where);
  std::fflush(nullptr);
  // Not std::exit: this may be running inside an exit step already, and the
  // shutdown has done all there is to do.
  _exit(status);
}
