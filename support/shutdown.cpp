// The start-up layer around the program entry, its shutdown at every end of
// the program, and the run-time error stop.
#include "support/shutdown.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "support/endings.h"
#include "support/signal_action.h"

namespace {

// What the shutdown needs at exit, when nothing can be handed to it: the
// program's one piece of global state outside the signal flags.
struct SupportState {
  std::function<void()> restore;
  bool registered = false;  // SupportShutDown is waiting to run at exit
  bool shut_down = false;   // SupportShutDown has begun
};

SupportState g_support;

}  // namespace

void SupportStartUp(std::function<void()> restore) {
  g_support.restore = std::move(restore);
  if (!g_support.registered) {
    std::atexit(SupportShutDown);
    g_support.registered = true;
  }
  IgnoreWriteSignals();
}

void SupportShutDown() {
  if (!g_support.registered || g_support.shut_down) return;
  g_support.shut_down = true;
  if (g_support.restore) g_support.restore();
}

void RaiseByDefault(int signal_number) {
  SetSignalAction(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
}

void SupportExit(int status) {
  int signal_number = status - 128;
  if (signal_number <= 0 || signal_number >= NSIG) std::exit(status);
  // The terminal first: once the signal is raised nothing more runs.
  SupportShutDown();
  std::fflush(nullptr);
  RaiseByDefault(signal_number);
  // A signal whose default is to do nothing (or one the system refuses).
  _exit(status);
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
