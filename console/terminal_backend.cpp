// The console on a real terminal, through ncursesw on /dev/tty: opening and
// closing it, giving it back and taking it again around a stop (Ctrl-Z),
// and the backend that joins the frame writer (terminal_frames.h) and the
// input reader (terminal_input.h).
//
// A terminal that goes away during the run (a write fails, the line hangs
// up while SIGHUP is ignored, as under nohup) is lost, not fatal: from then
// on the backend draws nothing and answers as the headless one does, so the
// picture is still written in full.
#include "console/terminal_backend.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "console/headless_backend.h"
#include "console/terminal_frames.h"
#include "console/terminal_input.h"
#include "console/terminal_signals.h"
#include "support/signal_action.h"
#include "support/text.h"

namespace {

// A terminfo string, or empty when the terminal has none.
std::string Capability(const char* name) {
  char* text = tigetstr(const_cast<char*>(name));
  if (text == nullptr || text == reinterpret_cast<char*>(-1)) return {};
  return text;
}

// Terminfo strings may carry padding ("$<5>") meant for tputs; a raw write
// must leave it out.
std::string WithoutPadding(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      size_t end = text.find('>', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Glyphs above 127 need a UTF-8 locale. A terminal that shows this program
// is taken to be UTF-8 even where the environment names no locale.
void UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

class TerminalBackend : public ConsoleBackend {
 public:
  TerminalBackend(FILE* tty, SCREEN* screen, const termios& saved)
      : tty_(tty), fd_(fileno(tty)), screen_(screen), saved_(saved) {}
  ~TerminalBackend() override;

  // Puts ncurses and the terminal into the program's mode. False when the
  // signal handling cannot be set up.
  bool Start();

  Key WaitForKey(const Screen& screen) override;
  bool KeyWaiting() override;
  void DropKeys() override;
  void Present(const Screen& screen, bool now) override;
  void Bell() override;
  void Notice(const std::string& text) override;
  bool Interactive() const override { return !lost_; }
  int GetMode() override { return 3; }
  void SetMode(int mode) override;

 private:
  std::string RestoreText() const;
  void Resume();
  void Restore();
  void Lose();
  void TakeContinue();
  void Flush(const Screen& screen, bool check_errors);
  bool TerminalHungUp() const;
  void HangUp();

  FILE* tty_;
  int fd_;
  SCREEN* screen_;
  termios saved_;
  bool active_ = false;  // ncurses owns the terminal
  bool lost_ = false;    // the terminal went away: nothing is drawn any more
  TerminalFrames frames_{};
  TerminalInput input_{};
  std::optional<Key> waiting_;  // read by KeyWaiting, owed to the next key wait
  HeadlessBackend headless_;    // answers for the terminal once it is lost
};

bool TerminalBackend::Start() {
  active_ = true;  // from newterm on, ncurses owns the terminal
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, TRUE);
  // ncurses would put off drawing while keys wait to be read; a person
  // typing ahead must still see the picture grow.
  typeahead(-1);
  TerminalFramesStart(frames_, fd_);
  TerminalInputStart(input_, fd_, Capability);
  curs_set(1);

  // Ctrl-C must raise SIGINT even while the program reads no keys, so ISIG
  // stays on, and the suspend key (Ctrl-Z) stops the program as in any
  // other; the other keys the line discipline would take (Ctrl-\, Ctrl-S,
  // Ctrl-Q, Ctrl-V, Ctrl-O) reach the program as their PC codes. NOFLSH
  // keeps Ctrl-C from discarding output already written.
  termios mode;
  if (tcgetattr(fd_, &mode) == 0) {
    mode.c_lflag |= ISIG | NOFLSH;
    mode.c_lflag &= ~(ICANON | ECHO | IEXTEN);
    mode.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    mode.c_cc[VINTR] = 3;
    mode.c_cc[VQUIT] = _POSIX_VDISABLE;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSADRAIN, &mode);
  }
  def_prog_mode();
  termios program = saved_;
  tcgetattr(fd_, &program);

  if (!TerminalSignalsInstall(fd_, saved_, program, RestoreText())) return false;
  TerminalSignalsSetActive(true);
  erase();
  return true;
}

// What a crash writes to leave the program's screen: colours and attributes
// reset, cursor shown, keypad back to normal, the shell's screen back. It
// starts with CAN, which ends an escape sequence the program may have been
// writing when the signal came, so that the terminal reads the rest whole.
std::string TerminalBackend::RestoreText() const {
  std::string text = "\x18";
  for (const char* name : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) text += Capability(name);
  return WithoutPadding(text);
}

TerminalBackend::~TerminalBackend() {
  Restore();
  TerminalSignalsRemove();
  delscreen(screen_);
  std::fclose(tty_);
}

void TerminalBackend::SetMode(int mode) {
  (void)mode;  // the terminal has one text mode: the one it was found in
  Restore();
}

// Back to the program's mode after SetMode gave the terminal back.
void TerminalBackend::Resume() {
  if (active_ || lost_) return;
  reset_prog_mode();
  TerminalFramesRedrawAll(frames_);
  active_ = true;
  TerminalSignalsSetActive(true);
}

// The terminal exactly as it was found: ncurses leaves its screen and modes,
// then the saved terminal modes go back in place. Running it again does
// nothing. A terminal that takes no output holds this up for two seconds at
// most; it is then given up, and lost.
void TerminalBackend::Restore() {
  if (!active_) return;
  TerminalSignalsGuardRestore(true);
  if (frames_.pending && frames_.pending_screen != nullptr && !lost_) {
    Flush(*frames_.pending_screen, false);
  }
  frames_.pending = false;
  endwin();
  tcsetattr(fd_, TCSADRAIN, &saved_);
  // Active up to here, so that a signal during the restore still restores.
  active_ = false;
  TerminalSignalsSetActive(false);
  TerminalSignalsGuardRestore(false);
  if (TerminalSignalsGaveUp()) lost_ = true;
}

// The terminal went away: what can be given back is, and from now on
// nothing is drawn and keys are answered as without a terminal.
void TerminalBackend::Lose() {
  if (lost_) return;
  lost_ = true;
  waiting_.reset();
  Restore();
}

// Continued after Ctrl-Z: the signal handler has set the program's modes
// again; the screen (the shell's meanwhile) is entered and drawn anew.
void TerminalBackend::TakeContinue() {
  if (!TerminalSignalsTakeContinue() || !active_) return;
  for (const char* name : {"smcup", "smkx"}) {
    std::string text = Capability(name);
    if (!text.empty()) putp(text.c_str());
  }
  TerminalFramesRedrawAll(frames_);
  frames_.pending = true;
}

void TerminalBackend::Present(const Screen& screen, bool now) {
  if (lost_) return;
  Resume();
  TakeContinue();
  if (TerminalFrameDue(frames_, screen, now)) Flush(screen, true);
}

// One frame; with `check_errors`, a terminal that cannot be written to any
// more is lost.
void TerminalBackend::Flush(const Screen& screen, bool check_errors) {
  bool written = TerminalFrameWrite(frames_, screen);
  if (check_errors && (!written || TerminalHungUp())) Lose();
}

bool TerminalBackend::TerminalHungUp() const {
  pollfd p = {fd_, 0, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The terminal went away under a key wait. It is lost; unless SIGHUP is
// ignored (nohup), the program ends as the hang-up signal would end it.
void TerminalBackend::HangUp() {
  Lose();
  if (SignalIgnored(SIGHUP)) return;
  if (!ConsoleBreakEnds(g_console_break)) g_console_break = ConsoleBreakForSignal(SIGHUP);
}

// Frames are always shown before a key wait.
Key TerminalBackend::WaitForKey(const Screen& screen) {
  if (lost_) return headless_.WaitForKey(screen);
  Resume();
  frames_.pending_screen = &screen;
  for (;;) {
    if (waiting_) {
      Key key = *waiting_;
      waiting_.reset();
      return key;
    }
    // The console acts on Ctrl-C and end signals as soon as this returns.
    if (g_console_break != kConsoleBreakNone) return Key{3, 0};
    TakeContinue();
    Flush(screen, true);
    if (lost_) return headless_.WaitForKey(screen);
    Key key;
    bool read = TerminalInputRead(input_, key);
    // Under the size notice nobody sees what a key would do: every key but
    // Ctrl-C (a signal, seen above) is dropped.
    if (read && !frames_.too_small) return key;
    if (!read && TerminalInputWaitHungUp(input_)) HangUp();
  }
}

// A key found here is kept for the next key wait.
bool TerminalBackend::KeyWaiting() {
  if (waiting_) return true;
  if (lost_ || !active_) return false;
  TakeContinue();
  if (TerminalFrameOwedNow(frames_)) {
    Flush(*frames_.pending_screen, true);
    if (lost_) return false;
  }
  for (;;) {
    Key key;
    if (!TerminalInputRead(input_, key)) return false;
    if (!frames_.too_small) {
      waiting_ = key;
      return true;
    }
  }
}

void TerminalBackend::DropKeys() {
  waiting_.reset();
  TerminalInputDrop(input_, active_ && !lost_);
}

void TerminalBackend::Bell() {
  if (active_ && !lost_) beep();
}

void TerminalBackend::Notice(const std::string& text) {
  if (lost_) headless_.Notice(text);
}

}  // namespace

namespace {

// Whether a failure is the system's lack of descriptors or memory rather
// than the lack of a terminal.
bool OutOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// Notes a failure for lack of resources in `failure`; true when it was one.
bool NoteResources(int error, int* failure) {
  if (!OutOfResources(error)) return false;
  if (failure != nullptr) *failure = error;
  return true;
}

}  // namespace

std::unique_ptr<ConsoleBackend> OpenTerminal(std::string* refusal, int* failure) {
  FILE* tty = std::fopen("/dev/tty", "r+e");
  if (tty == nullptr) {
    NoteResources(errno, failure);
    return nullptr;
  }
  termios saved;
  if (tcgetattr(fileno(tty), &saved) != 0) {
    std::fclose(tty);
    return nullptr;
  }
  // The wake-up pipe before ncurses, so that a lack of descriptors shows
  // here and not as a terminal description that cannot be read.
  if (!TerminalSignalsMakeWakePipe()) {
    NoteResources(errno, failure);
    std::fclose(tty);
    return nullptr;
  }
  UseUtf8Locale();
  const char* type = std::getenv("TERM");
  const std::string quoted = "\"" + EscapeControls(type ? type : "") + "\"";
  errno = 0;
  SCREEN* screen = newterm(nullptr, tty, tty);
  if (screen == nullptr) {
    int error = errno;
    std::fclose(tty);
    if (NoteResources(error, failure)) return nullptr;
    std::string why = "the terminal type " + quoted + " is unknown";
    std::fprintf(stderr, "zemta: %s; running without a screen\n", why.c_str());
    if (refusal) *refusal = why;
    return nullptr;
  }
  // Without cursor addressing the screen cannot be drawn at all; such a
  // terminal (TERM=dumb, an editor's shell window) is left alone and the
  // program runs as without one.
  if (Capability("cup").empty()) {
    if (refusal) *refusal = "the terminal type " + quoted + " has no cursor addressing";
    delscreen(screen);
    tcsetattr(fileno(tty), TCSADRAIN, &saved);
    std::fclose(tty);
    return nullptr;
  }
  auto backend = std::make_unique<TerminalBackend>(tty, screen, saved);
  if (!backend->Start()) {
    NoteResources(errno, failure);
    return nullptr;
  }
  return backend;
}
