// Fuzz target: the key decoder fed terminal bytes in timed pieces.
//
// Input: pieces, each a byte of milliseconds since the previous piece, a
// byte of length (0..31) and that many bytes. Keys are taken after every
// piece, at the piece's time. The decoder must never give a key with
// neither a code nor a scan code, never hold more bytes than it was fed,
// never ask to wait longer than its escape delay, and, once the delay has
// passed after the last byte, hold nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/key_decoder.h"

namespace {

constexpr int kDelay = 100;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "key decoder fuzz: %s\n", what);
  std::abort();
}

void TakeKeys(KeyDecoder& d, uint64_t now, size_t fed) {
  Key key{};
  int taken = 0;
  while (KeyDecoderNext(d, now, key)) {
    if (key.code == 0 && key.scan == 0) Fail("a key with neither code nor scan code");
    if (++taken > 100000) Fail("keys without end");
  }
  if (d.pending.size() > fed) Fail("more bytes held than were fed");
  int wait = KeyDecoderWait(d, now);
  if (wait > kDelay) Fail("a wait longer than the escape delay");
  if ((wait < 0) != d.pending.empty()) Fail("a wait that does not match the held bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The table is sorted once; each run starts from an empty decoder.
  static KeyDecoder d = [] {
    KeyDecoder started;
    KeyDecoderStart(started, KeyDecoderSequences(), kDelay);
    return started;
  }();
  KeyDecoderClear(d);
  d.last_byte_ms = 0;
  uint64_t now = 0;
  size_t fed = 0;
  size_t i = 0;
  while (i + 2 <= size) {
    now += data[i];
    size_t length = data[i + 1] % 32;
    i += 2;
    if (length > size - i) length = size - i;
    KeyDecoderFeed(d, data + i, length, now);
    fed += length;
    i += length;
    TakeKeys(d, now, fed);
  }
  TakeKeys(d, now + kDelay, fed);
  if (!d.pending.empty()) Fail("bytes still held after the escape delay");
  return 0;
}
