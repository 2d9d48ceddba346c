// Signal handlers of the terminal console: flags, a wake-up pipe, the stop
// and continue of job control, and the async-signal-safe restore of a crash.
#include "console/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "console/console.h"
#include "console/monotonic_clock.h"
#include "support/shutdown.h"
#include "support/signal_action.h"

namespace {

// Signals whose default action ends the process and which the program has
// no other use for: each restores the terminal, then ends the process as it
// would have. The real-time signals (SIGRTMIN..SIGRTMAX, whose bounds are
// only known at run time) join them at the install.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS,    SIGFPE,  SIGILL, SIGABRT, SIGQUIT, SIGUSR1, SIGUSR2,
                                 SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS, SIGTRAP, SIGPWR,  SIGIO,   SIGSTKFLT};
constexpr int kEndSignals[] = {SIGTERM, SIGHUP};
constexpr int kWatchdogSeconds = 2;
constexpr int kMostHandled = 64;

// Everything the handlers touch: the program's signal-flag state.
volatile std::sig_atomic_t g_active = 0;     // the terminal is in the program's mode
volatile std::sig_atomic_t g_resized = 0;    // SIGWINCH came
volatile std::sig_atomic_t g_continued = 0;  // stopped and continued since last asked
volatile std::sig_atomic_t g_ending = 0;     // SIGTERM or SIGHUP waiting to be acted on
volatile std::sig_atomic_t g_armed = 0;      // the watchdog alarm was set by the program
volatile std::sig_atomic_t g_restoring = 0;  // the program's thread is giving the terminal back
volatile std::sig_atomic_t g_gave_up = 0;    // the terminal was given up by the watchdog
int g_fd = -1;
termios g_saved;
termios g_program;
char g_restore_text[512];
size_t g_restore_length = 0;
int g_wake[2] = {-1, -1};

struct PreviousAction {
  int signal_number;
  struct sigaction action;
  bool replaced;
};
PreviousAction g_previous[kMostHandled];
int g_previous_count = 0;

void Wake() {
  int saved_errno = errno;
  if (g_wake[1] >= 0) {
    ssize_t written = write(g_wake[1], "!", 1);
    (void)written;  // a full pipe wakes the reader all the same
  }
  errno = saved_errno;
}

void SetWatchdog() {
  g_armed = 1;
  alarm(kWatchdogSeconds);
}

// How long a restore waits for a busy terminal to take its text.
constexpr long kRestoreWaitMs = 1000;

// Writes what the terminal takes at once, and no more: a terminal that has
// stopped reading must not hold up a restore.
void WriteWithoutWaiting(const char* text, size_t length, long wait_ms = kRestoreWaitMs) {
  // The terminal may be slow to take output (a busy emulator still reading
  // the picture's rows): the text goes out as room comes, for at most
  // `wait_ms`, and never blocks beyond that.
  int flags = fcntl(g_fd, F_GETFL);
  if (flags >= 0) fcntl(g_fd, F_SETFL, flags | O_NONBLOCK);
  const uint64_t start_us = MonotonicMicroseconds();
  while (length > 0) {
    ssize_t written = write(g_fd, text, length);
    if (written > 0) {
      text += written;
      length -= static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
    const long spent_ms = static_cast<long>((MonotonicMicroseconds() - start_us) / 1000);
    const long left_ms = wait_ms - spent_ms;
    if (left_ms <= 0) break;
    pollfd room = {g_fd, POLLOUT, 0};
    poll(&room, 1, static_cast<int>(std::min(left_ms, 100L)));
  }
  if (flags >= 0) fcntl(g_fd, F_SETFL, flags);
}

// The terminal as it was found, by async-signal-safe calls only.
void RestoreNow(long wait_ms = kRestoreWaitMs) {
  if (!g_active) return;
  g_active = 0;
  int saved_errno = errno;
  tcsetattr(g_fd, TCSANOW, &g_saved);
  WriteWithoutWaiting(g_restore_text, g_restore_length, wait_ms);
  errno = saved_errno;
}

// The restore on the program's thread is blocked on a terminal that takes
// no output: one more try without waiting, then the descriptor is pointed
// at /dev/null so that the blocked write, restarted, returns at once.
void GiveUpTerminal() {
  int saved_errno = errno;
  g_active = 1;   // whatever the program's thread got to, try it all again
  RestoreNow(0);  // the terminal has taken nothing for the watchdog's time
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, g_fd);
    close(null);
  }
  g_gave_up = 1;
  errno = saved_errno;
}

// Ends the process by `signal_number`'s default action.
void DieBy(int signal_number) { RaiseByDefault(signal_number); }

void OnInterrupt(int) {
  if (g_console_break == kConsoleBreakNone) {
    g_console_break = kConsoleBreakCtrlC;
    // Blocked opening or reading a pipe that never delivers, the program
    // reads no flag: the watchdog then ends it as Ctrl-Break would.
    if (!g_ending) SetWatchdog();
  }
  Wake();
}

void OnEnd(int signal_number) {
  // An end outranks Ctrl-Break; the first end signal decides the status.
  if (!ConsoleBreakEnds(g_console_break)) g_console_break = ConsoleBreakForSignal(signal_number);
  if (!g_ending) {
    g_ending = signal_number;
    SetWatchdog();
  }
  Wake();
}

void OnResize(int) {
  g_resized = 1;
  Wake();
}

// Ctrl-Z: the terminal goes back to the shell as it was found, the process
// stops; when it is continued, the program's modes are set again here and
// the screen is drawn anew on the program's thread.
void OnStop(int signal_number) {
  int saved_errno = errno;
  bool was_active = g_active;
  RestoreNow();
  DieBy(signal_number);  // the default action of SIGTSTP stops the process
  // Continued (or never stopped: an orphaned process group is not stopped).
  SetSignalAction(signal_number, OnStop, SA_RESTART);
  if (was_active) {
    tcsetattr(g_fd, TCSANOW, &g_program);
    g_active = 1;
  }
  g_continued = 1;
  Wake();
  errno = saved_errno;
}

// Continued after any stop (Ctrl-Z, or SIGSTOP, SIGTTIN, SIGTTOU): a shell
// may have set its own modes meanwhile.
void OnContinue(int) {
  int saved_errno = errno;
  if (g_active) tcsetattr(g_fd, TCSANOW, &g_program);
  g_continued = 1;
  Wake();
  errno = saved_errno;
}

// SA_RESETHAND has made the action the default again; the raised signal
// ends the process as soon as this handler returns.
void OnFatal(int signal_number) {
  RestoreNow();
  raise(signal_number);
}

// The program did not act on SIGTERM, SIGHUP or Ctrl-C in time, or the
// terminal holds up its restore: it is blocked somewhere no flag is read.
// End it the way the signal, or Ctrl-Break, would have. A SIGALRM the
// program did not ask for ends it as its default action would.
void OnWatchdog(int signal_number) {
  if (!g_armed) {
    RestoreNow();
    DieBy(signal_number);
    return;
  }
  g_armed = 0;
  if (g_restoring) GiveUpTerminal();
  int ending = g_ending;
  if (ending != 0) {
    RestoreNow();
    DieBy(ending);
    return;
  }
  // A Ctrl-Break nobody has taken up yet.
  if (g_console_break != kConsoleBreakCtrlC || g_restoring) return;
  bool had_terminal = g_active;
  RestoreNow();
  if (had_terminal) WriteWithoutWaiting("^C\r\n", 4);
  _exit(kCtrlBreakStatus);
}

void Replace(int signal_number, void (*handler)(int), int flags) {
  if (g_previous_count == kMostHandled) return;
  PreviousAction& p = g_previous[g_previous_count++];
  p.signal_number = signal_number;
  p.replaced = false;
  if (sigaction(signal_number, nullptr, &p.action) != 0) return;
  // The parent process asked for this signal to be ignored (nohup, say).
  if (p.action.sa_handler == SIG_IGN && signal_number != SIGWINCH && signal_number != SIGCONT) {
    return;
  }
  p.replaced = SetSignalAction(signal_number, handler, flags);
}

}  // namespace

bool TerminalSignalsMakeWakePipe() {
  if (g_wake[0] >= 0) return true;
  return pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) == 0;
}

bool TerminalSignalsInstall(int fd, const termios& saved, const termios& program, const std::string& restore_text) {
  if (!TerminalSignalsMakeWakePipe()) return false;
  g_fd = fd;
  g_saved = saved;
  g_program = program;
  g_restore_length = std::min(restore_text.size(), sizeof g_restore_text);
  std::memcpy(g_restore_text, restore_text.data(), g_restore_length);
  g_resized = 0;
  g_continued = 0;
  g_ending = 0;
  g_armed = 0;
  g_restoring = 0;
  g_gave_up = 0;
  g_previous_count = 0;
  Replace(SIGINT, OnInterrupt, SA_RESTART);
  Replace(SIGWINCH, OnResize, SA_RESTART);
  for (int s : kEndSignals) Replace(s, OnEnd, SA_RESTART);
  Replace(SIGALRM, OnWatchdog, SA_RESTART);
  Replace(SIGTSTP, OnStop, SA_RESTART);
  Replace(SIGCONT, OnContinue, SA_RESTART);
  for (int s : kFatalSignals) Replace(s, OnFatal, SA_RESETHAND);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) Replace(s, OnFatal, SA_RESETHAND);
  return true;
}

void TerminalSignalsRestoreNow() { RestoreNow(); }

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

bool TerminalSignalsTakeContinue() {
  if (!g_continued) return false;
  g_continued = 0;
  return true;
}

void TerminalSignalsGuardRestore(bool on) {
  if (on) {
    g_restoring = 1;
    // An alarm already set for an end signal or a Ctrl-C fires sooner and
    // serves as well.
    if (!g_armed) SetWatchdog();
    return;
  }
  g_restoring = 0;
  // Kept while an end or a Ctrl-C still waits to be acted on.
  if (g_armed && !g_ending && g_console_break == kConsoleBreakNone) {
    alarm(0);
    g_armed = 0;
  }
}

bool TerminalSignalsGaveUp() { return g_gave_up != 0; }
