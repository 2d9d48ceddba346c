// What the fuzz targets share: a key source that turns the fuzzer's bytes
// into key codes and then winds every prompt down, a sandbox directory that
// every file the program makes lands in, and a reader for the input bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"

// Plays the given key codes (a 0 and then a scan code for an extended key),
// then answers Enter, Q, Enter, Q, ...: Enter ends a field or a key wait, Q
// leaves the menu, so every run comes to its end within a few keys. A
// program that goes on reading for much longer than that is stuck, and the
// run aborts so that the fuzzer reports it.
class FuzzKeys : public ConsoleBackend {
 public:
  explicit FuzzKeys(std::string keys) : keys_(std::move(keys)) {}
  Key WaitForKey(const Screen& screen) override;
  bool KeyWaiting() override { return position_ < keys_.size(); }
  void DropKeys() override { position_ = keys_.size(); }
  void Present(const Screen&, bool) override {}
  void Bell() override {}
  bool Interactive() const override { return true; }
  // Codes played from the given keys, and answers given after them.
  size_t keys_read() const { return position_; }
  size_t extra_keys() const { return extra_; }

 private:
  std::string keys_;
  size_t position_ = 0;
  size_t extra_ = 0;
};

// Makes the sandbox the current directory: a fresh directory under the
// temporary directory, made at the first call, holding a small YIN_YANG.RAW.
// The standard input and output then point at /dev/null (an empty name reads
// or writes them). Returns the directory.
const std::string& FuzzEnterSandbox();

// Removes everything the run made in the sandbox, keeping YIN_YANG.RAW, and
// makes the directory current again that was current before, so that the
// fuzzer's own relative paths keep working.
void FuzzLeaveSandbox();

// Key bytes from the fuzzer with every '/' turned into '_', so that a typed
// name stays inside the sandbox.
std::string SandboxedText(const uint8_t* data, size_t size);

// Reads the fuzzer's bytes front to back; past the end it gives zeros.
struct FuzzBytes {
  const uint8_t* data;
  size_t size;
  size_t position = 0;

  uint8_t Byte() { return position < size ? data[position++] : 0; }
  uint16_t Word() {
    uint16_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
  }
  // Up to `count` bytes, fewer near the end.
  std::string Take(size_t count);
  std::string Rest() { return Take(size - position); }
};

// A width drawn from the bytes: usually inside low..high, sometimes one of
// the values just outside or far beyond it.
int16_t FuzzWidth(FuzzBytes& bytes, int low, int high);
