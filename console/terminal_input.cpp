// The input reader: terminal bytes into the key decoder, and the key wait.
#include "console/terminal_input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "console/monotonic_clock.h"
#include "console/terminal_signals.h"

namespace {

uint64_t NowMs() { return MonotonicMicroseconds() / 1000u; }

// Hands every byte the terminal holds to the decoder, without waiting.
void Drain(TerminalInput& in) {
  for (;;) {
    pollfd p = {in.fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) return;
    uint8_t bytes[256];
    ssize_t n = read(in.fd, bytes, sizeof bytes);
    if (n <= 0) return;  // an end of the terminal is seen by the wait
    KeyDecoderFeed(in.decoder, bytes, static_cast<size_t>(n), NowMs());
  }
}

}  // namespace

void TerminalInputStart(TerminalInput& in, int fd, std::string (*capability)(const char* name)) {
  in.fd = fd;
  std::vector<KeySequence> table = KeyDecoderSequences();
  for (const KeyCapability& k : KeyDecoderCapabilities()) {
    std::string text = capability(k.name);
    if (!text.empty()) table.push_back({text, k.scan, k.code});
  }
  KeyDecoderStart(in.decoder, table, KeyDecoderEscapeDelay(std::getenv("ESCDELAY")));
}

bool TerminalInputRead(TerminalInput& in, Key& key) {
  Drain(in);
  return KeyDecoderNext(in.decoder, NowMs(), key);
}

bool TerminalInputWaitHungUp(TerminalInput& in) {
  pollfd p[2] = {{in.fd, POLLIN, 0}, {TerminalSignalsWakeFd(), POLLIN, 0}};
  int timeout = KeyDecoderWait(in.decoder, NowMs());
  if (poll(p, 2, timeout) <= 0) return false;
  if (p[1].revents != 0) TerminalSignalsDrainWake();
  if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  // A terminal that reports input but holds none has reached its end.
  int waiting = 0;
  return (p[0].revents & POLLIN) && ioctl(in.fd, FIONREAD, &waiting) == 0 && waiting == 0;
}

void TerminalInputDrop(TerminalInput& in, bool terminal_too) {
  KeyDecoderClear(in.decoder);
  if (terminal_too) tcflush(in.fd, TCIFLUSH);
}
