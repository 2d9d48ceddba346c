// The console on a real terminal, through ncursesw on /dev/tty.
//
// The 80x25 screen model stands at the top-left of the terminal. Presenting
// copies the cells that changed since the last frame into ncurses (each code
// page 437 code as its Unicode glyph, each attribute byte as a colour pair
// with bold and blink), and ncurses sends the terminal only what differs.
// Frames are rate-limited so that the speed of the program never depends on
// the terminal: during long work a frame at most every 30 ms, for prompts and
// boxes at most every 10 ms, and always before a key wait.
//
// Keys are read as bytes straight from the terminal, without blocking, and
// turned into PC keys by the key decoder on the program's clock; they are
// waited for with poll() on the terminal and on the signal wake-up pipe, so
// that Ctrl-C, SIGTERM, SIGHUP and a resize are seen at once. ncurses reads
// nothing.
//
// A terminal that goes away during the run (a write fails, the line hangs
// up while SIGHUP is ignored, as under nohup) is lost, not fatal: from then
// on the backend draws nothing and answers as the headless one does, so the
// picture is still written in full.
#include "console/terminal_backend.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "support/cp437.h"
#include "console/headless_backend.h"
#include "console/key_decoder.h"
#include "console/terminal_signals.h"
#include "support/text.h"

namespace {

constexpr uint64_t kFrameGapUs = 30000;   // long work: about 33 frames a second
constexpr uint64_t kPromptGapUs = 10000;  // boxes and prompts: seen at once
constexpr const char* kSizeNotice = "Please make this terminal at least 80 columns by 25 rows.";

// PC colour index (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey) to the curses colour of the same look.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

uint64_t NowUs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}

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
  void SetUpColours();
  void StartDecoder();
  std::string RestoreText() const;
  void Resume();
  void Restore();
  void Lose();
  void TakeContinue();
  void Flush(const Screen& screen, bool check_errors);
  void DrawCells(const Screen& screen);
  void DrawSizeNotice();
  void TakeResize();
  bool TerminalHungUp() const;
  void HangUp();
  void Drain();
  int ReadOne(Key& key);
  void Block();

  FILE* tty_;
  int fd_;
  SCREEN* screen_;
  termios saved_;
  bool active_ = false;   // ncurses owns the terminal
  bool lost_ = false;     // the terminal went away: nothing is drawn any more
  bool pending_ = false;  // a frame was put off by the rate limit
  bool resize_pending_ = false;
  bool too_small_ = false;  // the size notice stands in place of the screen
  bool front_valid_ = false;
  const Screen* pending_screen_ = nullptr;
  uint64_t last_flush_us_ = 0;
  uint64_t shown_changes_ = ~0ull;
  int shown_column_ = 0;
  int shown_row_ = 0;
  attr_t cell_attrs_[256] = {};
  short cell_pairs_[256] = {};
  uint8_t front_chars_[kScreenRows][kScreenColumns] = {};
  uint8_t front_attrs_[kScreenRows][kScreenColumns] = {};
  KeyDecoder decoder_;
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
  SetUpColours();
  StartDecoder();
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

// One colour pair per attribute byte. With 16 colours and room for 128 pairs
// each foreground has its own colour; otherwise the bright foregrounds 8..15
// are the dark ones drawn bold. Pair 0 stands for the terminal's default
// colours, so it is used only where the terminal has no pair to spare: then
// light grey on black, the PC's own default, takes it.
void TerminalBackend::SetUpColours() {
  bool colour = has_colors() && start_color() == OK;
  bool sixteen = colour && COLORS >= 16 && COLOR_PAIRS >= 129;
  bool spare_pairs = colour && COLOR_PAIRS >= 65;
  if (sixteen) {
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 16; ++fg) {
        short curses_fg = static_cast<short>(kCursesColour[fg & 7] + (fg & 8));
        init_pair(static_cast<short>(bg * 16 + fg + 1), curses_fg, kCursesColour[bg]);
      }
    }
  } else if (colour) {
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 8; ++fg) {
        int k = bg * 8 + fg;
        int pair = spare_pairs ? k + 1 : (k == 7 ? 0 : (k == 0 ? 7 : k));
        if (pair > 0) init_pair(static_cast<short>(pair), kCursesColour[fg], kCursesColour[bg]);
      }
    }
  }
  for (int a = 0; a < 256; ++a) {
    int fg = a & 15;
    int bg = (a >> 4) & 7;
    attr_t attrs = (a & kBlinkBit) ? A_BLINK : A_NORMAL;
    short pair = 0;
    if (sixteen) {
      pair = static_cast<short>(bg * 16 + fg + 1);
    } else {
      if (fg & 8) attrs |= A_BOLD;
      if (colour) {
        int k = bg * 8 + (fg & 7);
        pair = static_cast<short>(spare_pairs ? k + 1 : (k == 7 ? 0 : (k == 0 ? 7 : k)));
      } else if (bg != 0) {
        attrs |= A_REVERSE;
      }
    }
    cell_attrs_[a] = attrs;
    cell_pairs_[a] = pair;
  }
}

// The key decoder reads the usual sequences of xterm-like terminals, the
// Linux console and rxvt, and the key strings of the terminal's own
// description, which win where the two differ.
void TerminalBackend::StartDecoder() {
  std::vector<KeySequence> table = KeyDecoderSequences();
  for (const KeyCapability& k : KeyDecoderCapabilities()) {
    std::string text = Capability(k.name);
    if (!text.empty()) table.push_back({text, k.scan, k.code});
  }
  KeyDecoderStart(decoder_, table, KeyDecoderEscapeDelay(std::getenv("ESCDELAY")));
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
  clearok(curscr, TRUE);
  front_valid_ = false;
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
  if (pending_ && pending_screen_ != nullptr && !lost_) Flush(*pending_screen_, false);
  pending_ = false;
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
  clearok(curscr, TRUE);
  front_valid_ = false;
  pending_ = true;
}

void TerminalBackend::Present(const Screen& screen, bool now) {
  if (lost_) return;
  Resume();
  TakeContinue();
  pending_screen_ = &screen;
  if (TerminalSignalsTakeResize()) resize_pending_ = true;
  if (!resize_pending_ && !pending_ && screen.changes == shown_changes_ &&
      screen.column == shown_column_ && screen.row == shown_row_) {
    return;
  }
  if (NowUs() - last_flush_us_ < (now ? kPromptGapUs : kFrameGapUs)) {
    pending_ = true;
    return;
  }
  Flush(screen, true);
}

void TerminalBackend::TakeResize() {
  if (TerminalSignalsTakeResize()) resize_pending_ = true;
  if (!resize_pending_) return;
  resize_pending_ = false;
  winsize size;
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  erase();
  clearok(curscr, TRUE);
  front_valid_ = false;
}

// Shows the model: changed cells into ncurses, the cursor where the model
// has it, then one update of the terminal. With `check_errors`, a terminal
// that cannot be written to any more is lost.
void TerminalBackend::Flush(const Screen& screen, bool check_errors) {
  // Frames are spaced from start to start, so a slow terminal does not
  // bring the frame rate below the gap's.
  last_flush_us_ = NowUs();
  TakeResize();
  too_small_ = getmaxy(stdscr) < kScreenRows || getmaxx(stdscr) < kScreenColumns;
  if (too_small_) {
    DrawSizeNotice();
  } else {
    DrawCells(screen);
  }
  bool written = doupdate() != ERR;
  pending_ = false;
  shown_changes_ = screen.changes;
  shown_column_ = screen.column;
  shown_row_ = screen.row;
  if (check_errors && (!written || TerminalHungUp())) Lose();
}

void TerminalBackend::DrawCells(const Screen& screen) {
  if (!front_valid_) erase();
  for (int r = 0; r < kScreenRows; ++r) {
    const uint8_t* chars = ScreenRowChars(screen, r + 1);
    const uint8_t* attrs = ScreenRowAttrs(screen, r + 1);
    if (front_valid_ && std::memcmp(front_chars_[r], chars, kScreenColumns) == 0 &&
        std::memcmp(front_attrs_[r], attrs, kScreenColumns) == 0) {
      continue;
    }
    for (int c = 0; c < kScreenColumns; ++c) {
      uint8_t code = chars[c];
      uint8_t attribute = attrs[c];
      if (front_valid_ && front_chars_[r][c] == code && front_attrs_[r][c] == attribute) continue;
      wchar_t glyph[2] = {static_cast<wchar_t>(Cp437CodePoint(code)), 0};
      cchar_t cell;
      setcchar(&cell, glyph, cell_attrs_[attribute], cell_pairs_[attribute], nullptr);
      mvwadd_wch(stdscr, r, c, &cell);
      front_chars_[r][c] = code;
      front_attrs_[r][c] = attribute;
    }
  }
  front_valid_ = true;
  curs_set(1);
  wmove(stdscr, screen.row - 1, screen.column - 1);
  wnoutrefresh(stdscr);
}

// The terminal is too small for the 80x25 screen: one line says so until a
// resize makes room; then everything is drawn again.
void TerminalBackend::DrawSizeNotice() {
  erase();
  attrset(A_NORMAL);
  mvwaddnstr(stdscr, 0, 0, kSizeNotice, getmaxx(stdscr));
  curs_set(0);
  front_valid_ = false;
  wnoutrefresh(stdscr);
}

bool TerminalBackend::TerminalHungUp() const {
  pollfd p = {fd_, 0, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The terminal went away under a key wait. It is lost; unless SIGHUP is
// ignored (nohup), the program ends as the hang-up signal would end it.
void TerminalBackend::HangUp() {
  Lose();
  struct sigaction action;
  if (sigaction(SIGHUP, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) return;
  if (g_console_break <= 128) g_console_break = 128 + SIGHUP;
}

// Hands every byte the terminal holds to the decoder, without waiting.
void TerminalBackend::Drain() {
  for (;;) {
    pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) return;
    uint8_t bytes[256];
    ssize_t n = read(fd_, bytes, sizeof bytes);
    if (n <= 0) return;  // an end of the terminal is seen by Block
    KeyDecoderFeed(decoder_, bytes, static_cast<size_t>(n), NowUs() / 1000u);
  }
}

// Reads one key without waiting: 1 with a key, 0 when none can be told yet.
int TerminalBackend::ReadOne(Key& key) {
  Drain();
  return KeyDecoderNext(decoder_, NowUs() / 1000u, key) ? 1 : 0;
}

// Sleeps until the terminal has input, a signal wakes the program, or bytes
// held by the decoder (a lone Esc, say) are due to be taken as they stand.
void TerminalBackend::Block() {
  pollfd p[2] = {{fd_, POLLIN, 0}, {TerminalSignalsWakeFd(), POLLIN, 0}};
  int timeout = KeyDecoderWait(decoder_, NowUs() / 1000u);
  if (poll(p, 2, timeout) <= 0) return;
  if (p[1].revents != 0) TerminalSignalsDrainWake();
  if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    HangUp();
    return;
  }
  // A terminal that reports input but holds none has reached its end.
  int waiting = 0;
  if ((p[0].revents & POLLIN) && ioctl(fd_, FIONREAD, &waiting) == 0 && waiting == 0) HangUp();
}

Key TerminalBackend::WaitForKey(const Screen& screen) {
  if (lost_) return headless_.WaitForKey(screen);
  Resume();
  pending_screen_ = &screen;
  for (;;) {
    if (waiting_) {
      Key key = *waiting_;
      waiting_.reset();
      return key;
    }
    // The console acts on Ctrl-C and end signals as soon as this returns.
    if (g_console_break) return Key{3, 0};
    TakeContinue();
    Flush(screen, true);
    if (lost_) return headless_.WaitForKey(screen);
    Key key;
    int read = ReadOne(key);
    // Under the size notice nobody sees what a key would do: every key but
    // Ctrl-C (a signal, seen above) is dropped.
    if (read > 0 && !too_small_) return key;
    if (read == 0) Block();
  }
}

// A key found here is kept for the next key wait.
bool TerminalBackend::KeyWaiting() {
  if (waiting_) return true;
  if (lost_ || !active_) return false;
  TakeContinue();
  if (pending_ && pending_screen_ != nullptr && NowUs() - last_flush_us_ >= kPromptGapUs) {
    Flush(*pending_screen_, true);
    if (lost_) return false;
  }
  for (;;) {
    Key key;
    int read = ReadOne(key);
    if (read == 0) return false;
    if (read > 0 && !too_small_) {
      waiting_ = key;
      return true;
    }
  }
}

void TerminalBackend::DropKeys() {
  waiting_.reset();
  KeyDecoderClear(decoder_);
  if (active_ && !lost_) tcflush(fd_, TCIFLUSH);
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
