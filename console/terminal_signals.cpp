// Signal handlers of the terminal console: flags, a wake-up pipe, and the
// async-signal-safe restore of a crash.
#include "console/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include "console/console.h"

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr int kEndSignals[] = {SIGTERM, SIGHUP};
constexpr int kFlagSignals[] = {SIGINT, SIGWINCH};
constexpr int kWatchdogSeconds = 2;

// Everything the handlers touch: the program's signal-flag state.
volatile std::sig_atomic_t g_active = 0;   // the terminal is in the program's mode
volatile std::sig_atomic_t g_resized = 0;  // SIGWINCH came
volatile std::sig_atomic_t g_ending = 0;   // SIGTERM or SIGHUP waiting to be acted on
int g_fd = -1;
termios g_saved;
char g_restore_text[512];
size_t g_restore_length = 0;
int g_wake[2] = {-1, -1};

struct PreviousAction {
  int signal_number;
  struct sigaction action;
  bool replaced;
};
PreviousAction g_previous[16];
int g_previous_count = 0;

void Wake() {
  int saved_errno = errno;
  if (g_wake[1] >= 0) {
    ssize_t written = write(g_wake[1], "!", 1);
    (void)written;  // a full pipe wakes the reader all the same
  }
  errno = saved_errno;
}

// The terminal as it was found, by async-signal-safe calls only.
void RestoreNow() {
  if (!g_active) return;
  g_active = 0;
  int saved_errno = errno;
  tcsetattr(g_fd, TCSANOW, &g_saved);
  ssize_t written = write(g_fd, g_restore_text, g_restore_length);
  (void)written;
  errno = saved_errno;
}

void OnInterrupt(int) {
  if (g_console_break == 0) {
    g_console_break = 1;
    // Blocked opening or reading a pipe that never delivers, the program
    // reads no flag: the watchdog then ends it as Ctrl-Break would.
    if (!g_ending) alarm(kWatchdogSeconds);
  }
  Wake();
}

void OnEnd(int signal_number) {
  // An end outranks Ctrl-Break; the first end signal decides the status.
  if (g_console_break <= 128) g_console_break = 128 + signal_number;
  if (!g_ending) {
    g_ending = signal_number;
    alarm(kWatchdogSeconds);
  }
  Wake();
}

void OnResize(int) {
  g_resized = 1;
  Wake();
}

// The program did not act on SIGTERM, SIGHUP or Ctrl-C in time: it is
// blocked somewhere no flag is read. End it the way the signal, or
// Ctrl-Break, would have.
void OnWatchdog(int) {
  int signal_number = g_ending;
  if (signal_number == 0) {
    // A Ctrl-Break nobody has taken up yet.
    if (g_console_break != 1) return;
    RestoreNow();
    ssize_t written = write(g_fd, "^C\r\n", 4);
    (void)written;
    _exit(255);
  }
  RestoreNow();
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// SA_RESETHAND has made the action the default again; the raised signal
// ends the process as soon as this handler returns.
void OnCrash(int signal_number) {
  RestoreNow();
  raise(signal_number);
}

void Replace(int signal_number, void (*handler)(int), int flags) {
  PreviousAction& p = g_previous[g_previous_count++];
  p.signal_number = signal_number;
  p.replaced = false;
  if (sigaction(signal_number, nullptr, &p.action) != 0) return;
  // The parent process asked for this signal to be ignored (nohup, say).
  if (p.action.sa_handler == SIG_IGN && signal_number != SIGWINCH) return;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  if (sigaction(signal_number, &action, nullptr) == 0) p.replaced = true;
}

bool MakeWakePipe() {
  if (g_wake[0] >= 0) return true;
  if (pipe(g_wake) != 0) return false;
  for (int fd : g_wake) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  return true;
}

}  // namespace

bool TerminalSignalsInstall(int fd, const termios& saved, const std::string& restore_text) {
  if (!MakeWakePipe()) return false;
  g_fd = fd;
  g_saved = saved;
  g_restore_length = std::min(restore_text.size(), sizeof g_restore_text);
  std::memcpy(g_restore_text, restore_text.data(), g_restore_length);
  g_resized = 0;
  g_ending = 0;
  g_previous_count = 0;
  Replace(SIGINT, OnInterrupt, SA_RESTART);
  Replace(SIGWINCH, OnResize, SA_RESTART);
  for (int s : kEndSignals) Replace(s, OnEnd, SA_RESTART);
  Replace(SIGALRM, OnWatchdog, SA_RESTART);
  for (int s : kCrashSignals) Replace(s, OnCrash, SA_RESETHAND);
  static_assert(std::size(kCrashSignals) + std::size(kEndSignals) + std::size(kFlagSignals) + 1 <=
                std::size(g_previous));
  return true;
}

void TerminalSignalsRemove() {
  g_active = 0;
  for (int i = g_previous_count - 1; i >= 0; --i) {
    if (g_previous[i].replaced) sigaction(g_previous[i].signal_number, &g_previous[i].action, nullptr);
  }
  g_previous_count = 0;
}

void TerminalSignalsSetActive(bool active) { g_active = active ? 1 : 0; }

int TerminalSignalsWakeFd() { return g_wake[0]; }

void TerminalSignalsDrainWake() {
  char buffer[64];
  while (g_wake[0] >= 0 && read(g_wake[0], buffer, sizeof buffer) > 0) {
  }
}

bool TerminalSignalsTakeResize() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}
