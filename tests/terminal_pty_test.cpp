// The terminal backend on a real pseudo-terminal: the bytes a terminal sends
// for each key, read through the key decoder with the terminal
// description's key strings, arrive as PC keys under several terminal
// descriptions, split sequences and Alt keys included; Ctrl-C and the keys the line
// discipline would take reach the program; a resize too small shows the size
// notice; SIGTERM wakes a key wait, and giving the terminal back restores
// its modes exactly; a terminal that is lost leaves the backend headless,
// and one that stops reading keeps neither the restore nor the program's
// end waiting for more than the watchdog's two seconds; a map that stalls
// (a piped picture's first bytes, or nothing) ends by the program's own
// stop, without the watchdog.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/terminal_backend.h"
#include "support/test_program.h"

namespace {

// What the child reports for each key it reads: the code, the scan code and
// the Ctrl-Break flag at that moment.
struct Report {
  int code, scan, flag;
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Runs in the child, on the pseudo-terminal: reads keys and reports each on
// `out` until a termination signal, then gives the terminal back and
// reports whether its modes are as they were (code 'M', scan 1 or 0).
[[noreturn]] void ChildReadKeys(const char* term, int out) {
  setenv("TERM", term, 1);
  unsetenv("LINES");
  unsetenv("COLUMNS");
  termios before;
  tcgetattr(STDIN_FILENO, &before);
  std::unique_ptr<ConsoleBackend> backend = OpenTerminal();
  if (!backend) _exit(3);
  Screen screen;
  ScreenReset(screen);
  uint8_t ready[3] = {'R', 0, 0};
  if (write(out, ready, 3) != 3) _exit(4);
  for (;;) {
    Key key = backend->WaitForKey(screen);
    int flag = g_console_break;
    uint8_t record[3] = {key.code, key.scan, static_cast<uint8_t>(flag)};
    if (write(out, record, 3) != 3) _exit(4);
    if (flag > 128) break;
    // After a Ctrl-C, clear the flag to read on (only then: clearing it
    // unasked could lose a signal that came meanwhile).
    if (flag != 0) g_console_break = 0;
  }
  backend->SetMode(3);
  backend->SetMode(3);  // a second restore changes nothing
  termios after;
  tcgetattr(STDIN_FILENO, &after);
  uint8_t modes[3] = {'M', static_cast<uint8_t>(SameModes(before, after) ? 1 : 0), 0};
  if (write(out, modes, 3) != 3) _exit(4);
  _exit(0);
}

// Runs in the child with SIGHUP ignored (as under nohup): keeps changing
// the screen and presenting it. Once the terminal has gone away the backend
// must go on without it: presents return, the backend is no longer
// interactive and a key wait is answered at once with Enter, as without a
// terminal. Exits 0 when all of that held, 7 when the terminal never seemed
// to go, 8 when a key wait gave something else.
[[noreturn]] void ChildPresentsUntilTheTerminalIsLost(const char* term, int out) {
  signal(SIGHUP, SIG_IGN);
  setenv("TERM", term, 1);
  std::unique_ptr<ConsoleBackend> backend = OpenTerminal();
  if (!backend) _exit(3);
  Screen screen;
  ScreenReset(screen);
  uint8_t ready[3] = {'R', 0, 0};
  if (write(out, ready, 3) != 3) _exit(4);
  int lost_at = -1;
  for (int i = 0; i < 200; ++i) {
    ScreenPut(screen, static_cast<uint8_t>('a' + i % 26));
    backend->Present(screen, true);
    if (lost_at < 0 && !backend->Interactive()) lost_at = i;
    if (lost_at < 0) usleep(15000);
  }
  if (lost_at < 0) _exit(7);
  Key key = backend->WaitForKey(screen);
  if (key.code != 13 || key.scan != 0 || backend->KeyWaiting()) _exit(8);
  backend->SetMode(3);
  _exit(0);
}

// Runs in the child: a screen presented, a second frame put off by the
// rate limit, then the terminal's output queue filled up by a write of its
// own that does not wait, as a terminal that has stopped reading leaves it.
// Giving the terminal back must then end within a few seconds all the same,
// and leave the backend headless. Reports the milliseconds the restore took
// (code 'T', the count in units of 50 ms as scan) and whether the backend is
// still interactive (flag).
[[noreturn]] void ChildRestoresOnAStalledTerminal(const char* term, int out) {
  setenv("TERM", term, 1);
  std::unique_ptr<ConsoleBackend> backend = OpenTerminal();
  if (!backend) _exit(3);
  Screen screen;
  ScreenReset(screen);
  ScreenPut(screen, 'a');
  backend->Present(screen, true);
  ScreenPut(screen, 'b');
  backend->Present(screen, false);  // within the frame gap: pending
  int tty = open("/dev/tty", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) _exit(5);
  char fill[4096];
  std::memset(fill, 'x', sizeof fill);
  while (write(tty, fill, sizeof fill) > 0 || errno == EINTR) {
  }
  if (errno != EAGAIN) _exit(6);
  auto start = std::chrono::steady_clock::now();
  backend->SetMode(3);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  uint8_t record[3] = {'T', static_cast<uint8_t>(std::min<long>(took.count() / 50, 255)),
                       static_cast<uint8_t>(backend->Interactive() ? 1 : 0)};
  if (write(out, record, 3) != 3) _exit(4);
  _exit(0);
}

// Runs in the child: the built program drawing a picture from an endless
// map (a `yes` at its standard input) on the terminal.
[[noreturn]] void ChildRunsTheProgramOnAnEndlessMap(const char* term, int) {
  setenv("TERM", term, 1);
  int map[2];
  if (pipe(map) != 0) _exit(5);
  if (fork() == 0) {
    dup2(map[1], STDOUT_FILENO);
    close(map[0]);
    execlp("yes", "yes", "0000111122223333", static_cast<char*>(nullptr));
    _exit(6);
  }
  dup2(map[0], STDIN_FILENO);
  close(map[1]);
  std::string output = "/tmp/zemta-stalled-" + std::to_string(getpid()) + ".3D";
  execl(ZEMTA_BINARY, ZEMTA_BINARY, "/dev/stdin", output.c_str(), static_cast<char*>(nullptr));
  _exit(7);
}

// The map and the picture of ChildRunsTheProgramOnAStalledMap, set before
// the child is started.
std::string g_stalled_map;
std::string g_stalled_picture;

// Runs in the child: the built program making a picture from a map that
// stalls, with SIGALRM ignored, so that the watchdog's alarm ends nothing:
// the program must end by its own stop, or not at all.
[[noreturn]] void ChildRunsTheProgramOnAStalledMap(const char* term, int) {
  setenv("TERM", term, 1);
  signal(SIGALRM, SIG_IGN);
  execl(ZEMTA_BINARY, ZEMTA_BINARY, g_stalled_map.c_str(), g_stalled_picture.c_str(), static_cast<char*>(nullptr));
  _exit(7);
}

class PtyChild {
 public:
  // `body` runs in the child and never returns (the child ends in it).
  explicit PtyChild(const char* term, void (*body)(const char*, int) = ChildReadKeys) {
    int results[2];
    if (pipe(results) != 0) return;
    winsize size = {25, 80, 0, 0};
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      close(results[0]);
      body(term, results[1]);
      _exit(127);
    }
    close(results[1]);
    results_ = results[0];
  }

  ~PtyChild() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (results_ >= 0) close(results_);
  }

  bool started() const { return pid_ > 0 && master_ >= 0; }

  void Send(const std::string& bytes) {
    ssize_t written = write(master_, bytes.data(), bytes.size());
    ASSERT_EQ(written, static_cast<ssize_t>(bytes.size()));
  }

  // Closes the terminal's other end, as a terminal window closing does.
  void Close() {
    close(master_);
    master_ = -1;
  }

  void Signal(int signal_number) { kill(pid_, signal_number); }

  pid_t pid() const { return pid_; }

  void Resize(int rows, int columns) {
    winsize size = {static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // The next report, draining what the child writes to the terminal
  // meanwhile; false after `timeout_ms` without one.
  bool Next(Report& report, int timeout_ms = 3000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
      if (buffered_.size() >= 3) {
        report = {buffered_[0], buffered_[1], buffered_[2]};
        buffered_.erase(buffered_.begin(), buffered_.begin() + 3);
        return true;
      }
      pollfd p[2] = {{results_, POLLIN, 0}, {master_, POLLIN, 0}};
      if (poll(p, 2, 50) <= 0) continue;
      uint8_t buffer[4096];
      if (p[0].revents & POLLIN) {
        ssize_t n = read(results_, buffer, sizeof buffer);
        if (n <= 0) return false;
        buffered_.insert(buffered_.end(), buffer, buffer + n);
      }
      if (p[1].revents & POLLIN) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) screen_output_.append(reinterpret_cast<char*>(buffer), n);
      }
    }
    return false;
  }

  // The next report, leaving the terminal's output unread.
  bool NextLeavingTheTerminal(Report& report, int timeout_ms) {
    pollfd p = {results_, POLLIN, 0};
    uint8_t record[3];
    size_t got = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (got < 3 && std::chrono::steady_clock::now() < deadline) {
      if (poll(&p, 1, 50) <= 0) continue;
      ssize_t n = read(results_, record + got, 3 - got);
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    if (got < 3) return false;
    report = {record[0], record[1], record[2]};
    return true;
  }

  // The child's wait status once it has ended, or -1 after `timeout_ms`.
  int WaitStatus(int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      usleep(20000);
    }
    return -1;
  }

  // Reads until the terminal output holds `text`.
  bool WaitForOutput(const std::string& text, int timeout_ms = 3000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (screen_output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) screen_output_.append(buffer, n);
    }
    return true;
  }

  void ForgetOutput() { screen_output_.clear(); }

  // The child's wait status once it has ended, or -1 after `timeout_ms`,
  // reading what it writes to the terminal meanwhile.
  int WaitStatusReading(int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      WaitForOutput("\x01", 20);
    }
    return -1;
  }

  const std::string& output() const { return screen_output_; }

  int ExitStatus() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int results_ = -1;
  std::vector<int> buffered_;
  std::string screen_output_;
};

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;  // none: the bytes give no key
};

Key Ch(int code) { return Key{static_cast<uint8_t>(code), 0}; }
Key Ext(int scan) { return Key{0, static_cast<uint8_t>(scan)}; }

const std::vector<KeyCase>& KeyCases() {
  static const std::vector<KeyCase> cases = {
      {"letter", "a", {Ch('a')}},
      {"Enter", "\r", {Ch(13)}},
      {"Backspace DEL", "\x7f", {Ch(8)}},
      {"Backspace ^H", "\x08", {Ch(8)}},
      {"Tab", "\t", {Ch(9)}},
      {"Up (cursor mode)", "\033[A", {Ext(72)}},
      {"Up (application mode)", "\033OA", {Ext(72)}},
      {"Down", "\033OB", {Ext(80)}},
      {"Right", "\033OC", {Ext(77)}},
      {"Left", "\033[D", {Ext(75)}},
      {"Home (vt220)", "\033[1~", {Ext(71)}},
      {"Home (xterm)", "\033[H", {Ext(71)}},
      {"Home (xterm application)", "\033OH", {Ext(71)}},
      {"End (vt220)", "\033[4~", {Ext(79)}},
      {"End (xterm)", "\033[F", {Ext(79)}},
      {"PgUp", "\033[5~", {Ext(73)}},
      {"PgDn", "\033[6~", {Ext(81)}},
      {"Insert", "\033[2~", {Ext(82)}},
      {"Delete", "\033[3~", {Ext(83)}},
      {"F1", "\033OP", {Ext(59)}},
      {"F2", "\033OQ", {Ext(60)}},
      {"F3", "\033OR", {Ext(61)}},
      {"F4", "\033OS", {Ext(62)}},
      {"F1 (Linux console)", "\033[[A", {Ext(59)}},
      {"F5", "\033[15~", {Ext(63)}},
      {"F6", "\033[17~", {Ext(64)}},
      {"F7", "\033[18~", {Ext(65)}},
      {"F8", "\033[19~", {Ext(66)}},
      {"F9", "\033[20~", {Ext(67)}},
      {"F10", "\033[21~", {Ext(68)}},
      {"F11", "\033[23~", {Ext(133)}},
      {"F12", "\033[24~", {Ext(134)}},
      {"Ctrl-Left", "\033[1;5D", {Ext(115)}},
      {"Ctrl-Right", "\033[1;5C", {Ext(116)}},
      {"Ctrl-Left (rxvt)", "\033Od", {Ext(115)}},
      {"Shift-Left", "\033[1;2D", {Ext(75)}},
      {"Alt-Up", "\033[1;3A", {Ext(152)}},
      {"Shift-Tab", "\033[Z", {Ext(15)}},
      {"e acute in UTF-8", "\xc3\xa9", {Ch(130)}},
      {"full block in UTF-8", "\xe2\x96\x88", {Ch(219)}},
      {"euro sign: dropped", "\xe2\x82\xac", {}},
      {"smiley: dropped", "\xe2\x98\xba", {}},
      {"Ctrl-Z stops the program: no key", "\x1a", {}},
      {"Ctrl-\\ is a key", "\x1c", {Ch(28)}},
      {"Ctrl-S is a key", "\x13", {Ch(19)}},
      {"Ctrl-Q is a key", "\x11", {Ch(17)}},
      {"Ctrl-V is a key", "\x16", {Ch(22)}},
      {"Ctrl-O is a key", "\x0f", {Ch(15)}},
      {"two keys at once", "x\033[3~", {Ch('x'), Ext(83)}},
  };
  return cases;
}

void CheckKeyTable(const char* term) {
  SCOPED_TRACE(term);
  PtyChild child(term);
  ASSERT_TRUE(child.started());
  Report report{};
  ASSERT_TRUE(child.Next(report)) << "the backend did not start";
  ASSERT_EQ(report.code, 'R');

  for (const KeyCase& c : KeyCases()) {
    std::vector<Key> expected = c.keys;
    std::string bytes = c.bytes;
    if (expected.empty()) {
      // Nothing to wait for: a marker after the bytes must be the next key.
      bytes += "z";
      expected.push_back(Ch('z'));
    }
    child.Send(bytes);
    for (const Key& key : expected) {
      ASSERT_TRUE(child.Next(report)) << c.name << ": no key came";
      EXPECT_EQ(report.code, key.code) << c.name;
      EXPECT_EQ(report.scan, key.scan) << c.name;
    }
  }

  // A lone Esc arrives after the short escape delay, not a second later.
  auto start = std::chrono::steady_clock::now();
  child.Send("\033");
  ASSERT_TRUE(child.Next(report));
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(report.code, 27);
  EXPECT_LT(elapsed.count(), 400);

  // An arrow key whose bytes come apart, as over a slow link, is still the
  // arrow; Esc before a letter is Alt held with it, and gives the letter.
  child.Send("\033");
  usleep(20000);
  child.Send("[A");
  ASSERT_TRUE(child.Next(report));
  EXPECT_EQ(report.code, 0);
  EXPECT_EQ(report.scan, 72) << "a split arrow key came apart";
  child.Send("\033x");
  ASSERT_TRUE(child.Next(report));
  EXPECT_EQ(report.code, 'x') << "Alt-x did not arrive as x";

  // Ctrl-C raises the break flag and ends the key wait.
  child.Send("\003");
  ASSERT_TRUE(child.Next(report));
  EXPECT_EQ(report.flag, 1);

  // The flag cleared, keys come as before.
  child.Send("q");
  ASSERT_TRUE(child.Next(report));
  EXPECT_EQ(report.code, 'q') << "the break flag hid the next key";
}

TEST(TerminalPty, KeysUnderXterm) { CheckKeyTable("xterm-256color"); }
TEST(TerminalPty, KeysUnderTmux) { CheckKeyTable("tmux-256color"); }
TEST(TerminalPty, KeysUnderScreen) { CheckKeyTable("screen"); }
TEST(TerminalPty, KeysUnderLinuxConsole) { CheckKeyTable("linux"); }

// The escape delay the user set with ESCDELAY (milliseconds) holds a lone
// Esc that long, and a sequence split by less still arrives whole.
TEST(TerminalPty, TheEscapeDelayFollowsEscdelay) {
  setenv("ESCDELAY", "400", 1);
  PtyChild child("xterm-256color");
  unsetenv("ESCDELAY");
  ASSERT_TRUE(child.started());
  Report report{};
  ASSERT_TRUE(child.Next(report));
  ASSERT_EQ(report.code, 'R');
  child.Send("\033");
  usleep(250000);
  child.Send("[B");
  ASSERT_TRUE(child.Next(report));
  EXPECT_EQ(report.scan, 80) << "Down, split by 250 ms, came apart under a 400 ms delay";
  auto start = std::chrono::steady_clock::now();
  child.Send("\033");
  ASSERT_TRUE(child.Next(report));
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(report.code, 27);
  EXPECT_GE(elapsed.count(), 350);
}

TEST(TerminalPty, SigtermWakesTheKeyWaitAndModesComeBack) {
  PtyChild child("xterm-256color");
  ASSERT_TRUE(child.started());
  Report report{};
  ASSERT_TRUE(child.Next(report));
  ASSERT_EQ(report.code, 'R');
  child.Send("k");
  ASSERT_TRUE(child.Next(report));
  ASSERT_EQ(report.code, 'k');
  // The child is blocked in its next key wait now.
  child.Signal(SIGTERM);
  ASSERT_TRUE(child.Next(report)) << "SIGTERM did not end the key wait";
  EXPECT_EQ(report.flag, 128 + SIGTERM);
  ASSERT_TRUE(child.Next(report));
  EXPECT_EQ(report.code, 'M');
  EXPECT_EQ(report.scan, 1) << "the terminal modes differ after the restore";
  EXPECT_EQ(child.ExitStatus(), 0);
}

TEST(TerminalPty, ATooSmallTerminalShowsTheSizeNotice) {
  PtyChild child("xterm-256color");
  ASSERT_TRUE(child.started());
  Report report{};
  ASSERT_TRUE(child.Next(report));
  ASSERT_EQ(report.code, 'R');
  const std::string notice = "Please make this terminal at least 80 columns by 25 rows.";
  child.ForgetOutput();
  child.Resize(20, 70);
  EXPECT_TRUE(child.WaitForOutput(notice));
  // While the notice stands keys do nothing (nobody sees what they would
  // do), but Ctrl-C still breaks in.
  child.Send("k\033[A\r");
  EXPECT_FALSE(child.Next(report, 500)) << "a key came through under the size notice";
  child.Send("\003");
  ASSERT_TRUE(child.Next(report));
  EXPECT_EQ(report.flag, 1);
  // A resize back to 80x25 draws the screen again, with the cursor (hidden
  // under the notice) shown, and keys come as before.
  child.ForgetOutput();
  child.Resize(25, 80);
  EXPECT_TRUE(child.WaitForOutput("\033[?25h"));
  child.Send("k");
  ASSERT_TRUE(child.Next(report));
  EXPECT_EQ(report.code, 'k');
}

TEST(TerminalPty, ATerminalLostMidRunLeavesTheProgramHeadless) {
  PtyChild child("xterm-256color", ChildPresentsUntilTheTerminalIsLost);
  ASSERT_TRUE(child.started());
  Report report{};
  ASSERT_TRUE(child.Next(report));
  ASSERT_EQ(report.code, 'R');
  child.WaitForOutput("a");  // presenting works while the terminal is there
  child.Close();
  EXPECT_EQ(child.ExitStatus(), 0);
}

// ThreadSanitizer holds a signal back while the thread it lands on is
// blocked in a write, to run its handler once the call returns: on a
// terminal that never takes the write, the watchdog would never run.
#if defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_THREAD_SANITIZER() \
  GTEST_SKIP() << "ThreadSanitizer defers the watchdog's signal past a blocked write"
#else
#define SKIP_UNDER_THREAD_SANITIZER() static_cast<void>(0)
#endif

// Whether the process is blocked in a write, as on a terminal that takes
// no more output.
bool BlockedWriting(pid_t pid) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  std::string number;
  syscall >> number;
  return number == "1";
}

TEST(TerminalPty, GivingBackAStalledTerminalGivesUpAfterTheWatchdog) {
  SKIP_UNDER_THREAD_SANITIZER();
  // The terminal's queue is filled before the restore; on a busy machine
  // the queue may drain before the restore writes, so that the terminal is
  // not stalled at all and the restore rightly keeps it (done at once, still
  // interactive). That run shows nothing either way and is made again; a
  // restore that never gives a stalled terminal up fails every time.
  for (int attempt = 1;; ++attempt) {
    PtyChild child("xterm-256color", ChildRestoresOnAStalledTerminal);
    ASSERT_TRUE(child.started());
    Report report{};
    ASSERT_TRUE(child.NextLeavingTheTerminal(report, 8000)) << "the restore never ended";
    ASSERT_EQ(report.code, 'T');
    int status = child.WaitStatus(3000);
    if (report.flag == 1 && report.scan == 0 && attempt < 3) continue;
    EXPECT_LE(report.scan * 50, 4000) << "the restore took " << report.scan * 50 << " ms";
    EXPECT_EQ(report.flag, 0) << "the terminal given up, the backend is still interactive";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    break;
  }
}

TEST(TerminalPty, SigtermEndsTheProgramOnATerminalThatNeverReads) {
  SKIP_UNDER_THREAD_SANITIZER();
  PtyChild child("xterm-256color", ChildRunsTheProgramOnAnEndlessMap);
  ASSERT_TRUE(child.started());
  // The picture fills the terminal's queue until the program's writes wait.
  bool blocked = false;
  for (int i = 0; i < 200 && !blocked; ++i) {
    usleep(50000);
    blocked = BlockedWriting(child.pid());
  }
  ASSERT_TRUE(blocked) << "the program never waited on the terminal";
  auto start = std::chrono::steady_clock::now();
  child.Signal(SIGTERM);
  int status = child.WaitStatus(8000);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_NE(status, -1) << "still running 8 s after SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_LT(took.count(), 5000);
}

// Whether one of the process's threads waits in a read or a poll: the
// first number of /proc/PID/task/TID/syscall (read 0, poll 7, ppoll 271).
bool WaitingToRead(pid_t pid) {
  std::error_code error;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream syscall(task.path() / "syscall");
    std::string number;
    syscall >> number;
    if (number == "0" || number == "7" || number == "271") return true;
  }
  return false;
}

// Whether the process has `path` open.
bool HasOpen(pid_t pid, const std::string& path) {
  std::error_code error;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
    if (std::filesystem::read_symlink(fd.path(), error) == path) return true;
  }
  return false;
}

// A map that stops coming while it is read (a picture's first bytes, or
// nothing at all, then a writer that neither writes nor closes) ends by
// the program's own stop: SIGTERM or Ctrl-C wakes the read, no file is
// left under the picture's name, and the watchdog, which the child cannot
// hear, has no part in it.
TEST(TerminalPty, AStalledMapEndsByTheStopWithoutTheWatchdog) {
  // A PNG's signature and the start of its header chunk; a JPEG's start.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0", 22);
  const std::string jpeg("\xff\xd8\xff\xe0\0\x10JFIF\0", 11);
  struct Case {
    const char* name;
    std::string first_bytes;
    bool ctrl_c;  // else SIGTERM
  };
  const Case cases[] = {
      {"a PNG's first bytes, then SIGTERM", png, false},
      {"a PNG's first bytes, then Ctrl-C", png, true},
      {"a JPEG's first bytes, then Ctrl-C", jpeg, true},
      {"nothing at all, then SIGTERM", "", false},
  };
  // One case: its assertions end the case, not the test.
  auto run = [](const Case& c) {
    TempDir dir;
    g_stalled_map = dir.File("MAP.FIFO");
    g_stalled_picture = dir.File("OUT.3D");
    ASSERT_EQ(mkfifo(g_stalled_map.c_str(), 0600), 0);
    // Opened for reading and writing, the FIFO never waits for the other
    // end; this end is held open, so that the map never ends.
    int fifo = open(g_stalled_map.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    ASSERT_EQ(write(fifo, c.first_bytes.data(), c.first_bytes.size()), static_cast<ssize_t>(c.first_bytes.size()));
    PtyChild child("xterm-256color", ChildRunsTheProgramOnAStalledMap);
    ASSERT_TRUE(child.started());
    // Waiting: the map open, its bytes taken from the FIFO, the next read
    // waiting.
    bool waiting = false;
    for (int i = 0; i < 200 && !waiting; ++i) {
      child.WaitForOutput("\x01", 50);
      int unread = -1;
      waiting = HasOpen(child.pid(), g_stalled_map) && ioctl(fifo, FIONREAD, &unread) == 0 && unread == 0 &&
                WaitingToRead(child.pid());
    }
    ASSERT_TRUE(waiting) << "the program never waited for the rest of the map";
    if (c.ctrl_c) {
      child.Send("\003");
    } else {
      child.Signal(SIGTERM);
    }
    const int status = child.WaitStatusReading(10000);
    close(fifo);
    ASSERT_NE(status, -1) << "still running 10 s after the stop";
    if (c.ctrl_c) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    }
    EXPECT_FALSE(FileExists(g_stalled_picture)) << "a picture was left behind";
    EXPECT_EQ(child.output().find("successfully saved"), std::string::npos);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run(c);
  }
}

}  // namespace
