// The terminal player: /dev/tty through termios, the signals through a
// signalfd, the frames from the replay, each paced by the monotonic clock.
#include "viewer/player.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/buffered_writer.h"
#include "support/shutdown.h"
#include "viewer/frames.h"
#include "viewer/replay.h"
#include "viewer/text_writer.h"

namespace {

constexpr int64_t kSecond = 1000000000;
// At a modem's speed the screen is drawn at most this often.
constexpr int64_t kBaudRefresh = kSecond / 60;
// A deadline missed by more than this (the program was stopped, the
// machine slept) starts the count of deadlines again from now.
constexpr int64_t kLate = kSecond / 4;
// How long the terminal is given to take the restoring sequences.
constexpr int64_t kRestoreTime = kSecond;

// The terminal's modes the player sets, and what undoes them: the
// synchronized update ended (should a frame have been broken off), the
// colours reset, the cursor shown, the main screen back.
const char kEnter[] = "\x1b[?1049h\x1b[?25l";
const char kLeave[] = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";

int64_t Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * kSecond + t.tv_nsec;
}

enum class Ending { kNone, kKey, kSignal, kLost };

struct Player {
  int fd = -1;       // /dev/tty, non-blocking
  int signals = -1;  // a signalfd of the signals below
  sigset_t handled;
  sigset_t old_mask;
  termios saved;
  bool taken = false;    // raw mode, the alternate screen, the cursor hidden
  bool cut = false;      // a write stopped inside an escape sequence
  bool redraw = true;    // the terminal is to be cleared and drawn anew
  bool suspend = false;  // Ctrl-Z or SIGTSTP
  bool retake = false;   // SIGCONT: someone else may have changed the modes
  int columns = 80, rows = 25;
  Ending ending = Ending::kNone;
  int signal = 0;  // the one that ends the play
  int width = 80;
  Frame shown;  // what the terminal shows
  bool has_shown = false;
  BufferedWriter out;  // a frame's bytes, written in one go, never flushed
};

void End(Player& p, Ending ending, int signal = 0) {
  if (p.ending != Ending::kNone) return;
  p.ending = ending;
  p.signal = signal;
}

void ReadSize(Player& p) {
  winsize size;
  if (::ioctl(p.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    p.columns = size.ws_col;
    p.rows = size.ws_row;
  }
}

void TakeSignals(Player& p) {
  signalfd_siginfo info;
  while (::read(p.signals, &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info))) {
    switch (info.ssi_signo) {
      case SIGWINCH:
        ReadSize(p);
        p.redraw = true;
        break;
      case SIGTSTP: p.suspend = true; break;
      case SIGCONT: p.retake = true; break;
      default:  // SIGINT, SIGTERM, SIGHUP, SIGQUIT
        End(p, Ending::kSignal, static_cast<int>(info.ssi_signo));
        break;
    }
  }
}

// Keys end the play; the terminal's own interrupt, quit and suspend
// characters (Ctrl-C, Ctrl-\, Ctrl-Z) act as their signals would.
void TakeKeys(Player& p) {
  unsigned char keys[64];
  ssize_t n = ::read(p.fd, keys, sizeof(keys));
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) {
    End(p, Ending::kLost);
    return;
  }
  const bool signalling = (p.saved.c_lflag & ISIG) != 0;
  for (ssize_t i = 0; i < n; ++i) {
    const cc_t c = keys[i];
    if (signalling && c == p.saved.c_cc[VINTR] && c != _POSIX_VDISABLE) {
      End(p, Ending::kSignal, SIGINT);
    } else if (signalling && c == p.saved.c_cc[VQUIT] && c != _POSIX_VDISABLE) {
      End(p, Ending::kSignal, SIGQUIT);
    } else if (signalling && c == p.saved.c_cc[VSUSP] && c != _POSIX_VDISABLE) {
      p.suspend = true;
    } else {
      End(p, Ending::kKey);
    }
  }
}

timespec Timeout(int64_t nanoseconds) {
  if (nanoseconds < 0) nanoseconds = 0;
  return timespec{static_cast<time_t>(nanoseconds / kSecond), static_cast<long>(nanoseconds % kSecond)};
}

// Writes all of `data`, waiting for room as long as it takes, unless the
// play ends meanwhile, or, with `limit` (a time, not -1), until then.
bool SendAll(Player& p, const char* data, size_t size, int64_t limit) {
  while (size > 0) {
    ssize_t n = ::write(p.fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) {
      End(p, Ending::kLost);
      return false;
    }
    pollfd fds[2] = {{p.fd, POLLOUT, 0}, {p.signals, POLLIN, 0}};
    // While the terminal is given back the signals wait for the end.
    const bool restoring = limit >= 0;
    timespec timeout = Timeout(limit - Now());
    if (restoring && timeout.tv_sec == 0 && timeout.tv_nsec == 0) return false;
    if (::ppoll(fds, restoring ? 1 : 2, restoring ? &timeout : nullptr, nullptr) < 0 && errno != EINTR) {
      End(p, Ending::kLost);
      return false;
    }
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      End(p, Ending::kLost);
      return false;
    }
    if (!restoring && (fds[1].revents & POLLIN)) {
      TakeSignals(p);
      if (p.ending != Ending::kNone) return false;
    }
  }
  return true;
}

// Raw input, the alternate screen, the cursor hidden; the next frame is
// drawn whole.
void Enter(Player& p) {
  termios raw = p.saved;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(p.fd, TCSANOW, &raw);
  p.taken = true;
  p.redraw = true;
  p.retake = false;
  ReadSize(p);
  SendAll(p, kEnter, sizeof(kEnter) - 1, -1);
}

// The terminal as it was found. A terminal that takes nothing within the
// restore time (or is gone) is not waited for.
void GiveBack(Player& p) {
  if (!p.taken) return;
  std::string leave = p.cut ? std::string("\x18") + kLeave : std::string(kLeave);
  SendAll(p, leave.data(), leave.size(), Now() + kRestoreTime);
  ::tcsetattr(p.fd, TCSANOW, &p.saved);
  p.taken = false;
  p.cut = false;
}

// Ctrl-Z: the terminal given back, the program stopped as by SIGTSTP; once
// it goes on, the terminal taken again and drawn anew.
void Suspend(Player& p) {
  p.suspend = false;
  GiveBack(p);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the program stops here
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  Enter(p);
}

void Append(BufferedWriter& out, const char* text) { BufferedWrite(out, text, std::strlen(text)); }

// Draws a frame: the rows that differ from what the terminal shows (all of
// them after a clear), as far as the terminal reaches.
void Draw(Player& p, const Frame& frame) {
  BufferedWriter& out = p.out;
  out.length = 0;
  Append(out, "\x1b[?2026h");
  const bool cleared = p.redraw;
  if (cleared) Append(out, "\x1b[0m\x1b[2J");
  const size_t empty = out.length;
  const int rows = std::min(kScreenRows, p.rows);
  const int columns = std::min(p.width, p.columns);
  for (int row = 0; row < rows; ++row) {
    if (!p.redraw && p.has_shown && std::memcmp(frame.chars[row], p.shown.chars[row], columns) == 0 &&
        std::memcmp(frame.attrs[row], p.shown.attrs[row], columns) == 0)
      continue;
    char move[16];
    int n = std::snprintf(move, sizeof(move), "\x1b[%d;1H", row + 1);
    BufferedWrite(out, move, static_cast<size_t>(n));
    TextWriteCells(out, frame.chars[row], frame.attrs[row], columns);
  }
  p.redraw = false;
  p.shown = frame;
  p.has_shown = true;
  if (!cleared && out.length == empty) return;  // nothing changed
  Append(out, "\x1b[?2026l");
  if (!SendAll(p, out.buffer, out.length, -1)) p.cut = true;
}

// Waits until `deadline` (-1: until the play ends), attending to the
// terminal meanwhile: keys, signals, a resize, a stop. False when the play
// is to end.
bool WaitUntil(Player& p, int64_t deadline) {
  for (;;) {
    if (p.ending != Ending::kNone) return false;
    if (p.suspend) Suspend(p);
    if (p.retake) Enter(p);
    if (p.redraw && p.has_shown) {
      Frame again = p.shown;
      Draw(p, again);
    }
    if (p.ending != Ending::kNone) return false;
    const int64_t now = Now();
    if (deadline >= 0 && now >= deadline) return true;
    pollfd fds[2] = {{p.fd, POLLIN, 0}, {p.signals, POLLIN, 0}};
    timespec timeout = Timeout(deadline - now);
    if (::ppoll(fds, 2, deadline >= 0 ? &timeout : nullptr, nullptr) < 0) {
      if (errno == EINTR) continue;
      End(p, Ending::kLost);
      return false;
    }
    if (fds[1].revents & POLLIN) TakeSignals(p);
    if (fds[0].revents & POLLIN) {
      TakeKeys(p);
    } else if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      End(p, Ending::kLost);
    }
  }
}

// Where the frames of a replay go.
struct Capture {
  Frame frame;
  bool taken;
};

void IgnoreRow(void*, const uint8_t*, const uint8_t*, int) {}

void TakeFrame(void* context, const Screen& screen, int, int rows) {
  auto& c = *static_cast<Capture*>(context);
  FrameCopy(c.frame, screen, rows);
  c.taken = true;
}

// One pass over the picture: its frames, and how many bytes it takes
// before character 26 ends it.
size_t Measure(const uint8_t* data, size_t size, int width, uint64_t* frames) {
  Replay replay;
  ReplayStart(replay, width);
  RowSink sink{IgnoreRow, nullptr};
  size_t used = 0;
  while (used < size) {
    used += ReplayFeedFrame(replay, data + used, size - used, sink);
    if (!replay.frame_ended) break;
  }
  ReplayFinish(replay, sink);
  *frames = replay.frames;
  return used;
}

// A still picture: its one frame, drawn until the play ends.
void PlayStill(Player& p, const uint8_t* data, size_t size) {
  Replay replay;
  ReplayStart(replay, p.width);
  Capture capture{{}, false};
  RowSink sink{IgnoreRow, &capture, TakeFrame};
  ReplayFeed(replay, data, size, sink);
  ReplayFinish(replay, sink);
  Draw(p, capture.frame);
  WaitUntil(p, -1);
}

// The frames at `fps` a second, each at its deadline, looping.
void PlayFrames(Player& p, const uint8_t* data, size_t size, int fps) {
  Replay replay;
  ReplayStart(replay, p.width);
  Capture capture{{}, false};
  RowSink sink{IgnoreRow, &capture, TakeFrame};
  size_t at = 0;
  bool finished = false;
  int64_t start = Now();
  for (uint64_t k = 0;; ++k) {
    capture.taken = false;
    while (!capture.taken) {
      if (at < size) {
        size_t n = ReplayFeedFrame(replay, data + at, size - at, sink);
        at = n == 0 ? size : at + n;
      } else if (!finished) {
        ReplayFinish(replay, sink);
        finished = true;
      } else {
        ReplayStart(replay, p.width);
        at = 0;
        finished = false;
      }
    }
    int64_t deadline = start + static_cast<int64_t>(k * kSecond / static_cast<uint64_t>(fps));
    if (!WaitUntil(p, deadline)) return;
    int64_t now = Now();
    if (now - deadline > kLate) start = now - static_cast<int64_t>(k * kSecond / static_cast<uint64_t>(fps));
    Draw(p, capture.frame);
  }
}

// The bytes at baud / 10 a second, the screen drawn as they come; an
// ANSImation starts again a second after its end, a still picture stays.
void PlayAtBaud(Player& p, const uint8_t* data, size_t size, long baud, bool animated) {
  const uint64_t rate = static_cast<uint64_t>(baud);
  // When byte `count` is due, from the start.
  auto due_time = [rate](uint64_t count) {
    return static_cast<int64_t>((static_cast<unsigned __int128>(count) * 10 * kSecond + rate - 1) / rate);
  };
  auto due_bytes = [rate](int64_t elapsed) {
    return static_cast<uint64_t>(static_cast<unsigned __int128>(std::max<int64_t>(elapsed, 0)) * rate / (10 * kSecond));
  };
  Replay replay;
  Frame frame;
  RowSink sink{IgnoreRow, nullptr};
  for (;;) {
    ReplayStart(replay, p.width);
    FrameCopy(frame, replay.screen, 0);
    Draw(p, frame);
    int64_t start = Now();
    uint64_t fed = 0;
    while (fed < size) {
      int64_t drawn = Now();
      int64_t next = std::max(drawn + kBaudRefresh, start + due_time(fed + 1));
      if (!WaitUntil(p, next)) return;
      int64_t now = Now();
      if (now - next > kLate) start = now - due_time(fed);  // a stop is no time on the line
      uint64_t due = std::min<uint64_t>(size, due_bytes(now - start));
      if (due <= fed) continue;
      ReplayFeed(replay, data + fed, due - fed, sink);
      fed = due;
      FrameCopy(frame, replay.screen, replay.lowest);
      Draw(p, frame);
    }
    if (!WaitUntil(p, animated ? Now() + kSecond : -1)) return;
  }
}

// A terminal that hung up takes the program's process group along: once
// the session's controlling process (the shell of the closed window) ends,
// the kernel sends the group that was in front a SIGHUP and a SIGCONT. Under
// nohup the SIGHUP is ignored and the program ends by itself, but the
// SIGCONT may come at any moment of that end, and a SIGCONT cancels every
// stop the program's process has pending, including one that a debugger or
// the sanitizer's leak check at exit has just asked for and waits on
// forever. So a program that shares its group with the shell (a script,
// `sh -c`) leaves it for a group of its own before it ends; a group leader
// (a job of an interactive shell) cannot leave its group.
void LeaveHungUpGroup(const Player& p) {
  pollfd hangup = {p.fd, 0, 0};
  if (::poll(&hangup, 1, 0) != 1 || !(hangup.revents & POLLHUP)) return;
  if (::getpgrp() != ::getpid()) ::setpgid(0, 0);
}

}  // namespace

int Play(const uint8_t* data, size_t size, int width, const PlayOptions& options, std::string* error) {
  uint64_t frames = 0;
  size = Measure(data, size, width, &frames);

  // A terminal that cannot move its cursor (an editor's shell window) cannot
  // show frames over one another.
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strcmp(term, "dumb") == 0) {
    *error = "--play needs a terminal that moves its cursor, not TERM=dumb";
    return 1;
  }
  Player p;
  p.width = width >= 1 && width <= kScreenColumns ? width : kScreenColumns;
  p.fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (p.fd < 0 || ::tcgetattr(p.fd, &p.saved) != 0) {
    *error = std::string("--play needs a terminal: /dev/tty: ") + std::strerror(p.fd < 0 ? errno : ENOTTY);
    if (p.fd >= 0) ::close(p.fd);
    return 1;
  }
  sigemptyset(&p.handled);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(&p.handled, s);
  ::sigprocmask(SIG_BLOCK, &p.handled, &p.old_mask);
  p.signals = ::signalfd(-1, &p.handled, SFD_NONBLOCK | SFD_CLOEXEC);
  if (p.signals < 0) {
    *error = std::string("--play: signalfd: ") + std::strerror(errno);
    ::sigprocmask(SIG_SETMASK, &p.old_mask, nullptr);
    ::close(p.fd);
    return 1;
  }
  // The largest frame, 25 rows of 80 cells in full colour and the moves,
  // fits the buffer, which is written out by SendAll, never flushed.
  BufferedOpen(p.out, -1, 1 << 16);

  Enter(p);
  if (options.baud > 0) {
    PlayAtBaud(p, data, size, options.baud, frames > 1);
  } else if (frames > 1) {
    PlayFrames(p, data, size, options.fps);
  } else {
    PlayStill(p, data, size);
  }
  if (p.ending == Ending::kLost) LeaveHungUpGroup(p);
  GiveBack(p);
  ::close(p.signals);
  ::close(p.fd);
  if (p.ending == Ending::kSignal) RaiseByDefault(p.signal);
  ::sigprocmask(SIG_SETMASK, &p.old_mask, nullptr);
  if (p.ending == Ending::kSignal) return 128 + p.signal;
  return p.ending == Ending::kKey ? 0 : 1;
}
