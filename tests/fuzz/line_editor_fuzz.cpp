// Fuzz target: the line editor driven by key bytes, ending with Enter.
//
// Input: the field's column (1..80) and row (1..25), its limit (0..255), the
// length of the initial text and that text (any bytes, as a name from the
// command line may hold), then the keys. The editor must read exactly the
// keys up to the first Enter, and return a text no longer than 255 and no
// longer than the limit unless the initial text already was, made of the
// initial text's bytes and printable characters only.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/line_editor.h"
#include "fuzz_support.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "line editor fuzz: %s\n", what);
  std::abort();
}

// How many key codes the editor reads up to and with the first Enter, or
// the whole script when it holds none (a 0 and its scan code are one key).
size_t KeysUpToEnter(const std::string& keys, bool& found) {
  found = false;
  size_t i = 0;
  while (i < keys.size()) {
    if (keys[i] == 13) {
      found = true;
      return i + 1;
    }
    i += keys[i] == 0 ? 2 : 1;
  }
  return keys.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes bytes{data, size};
  const int column = 1 + bytes.Byte() % 80;
  const int row = 1 + bytes.Byte() % 25;
  const int limit = bytes.Byte();
  const std::string initial = bytes.Take(bytes.Byte());
  const std::string keys = bytes.Rest();

  auto backend = std::make_unique<FuzzKeys>(keys);
  auto console = std::make_unique<Console>();
  ConsoleInit(*console, backend.get());
  const std::string text = EditLine(*console, column, row, limit, initial);

  bool found = false;
  size_t expected = KeysUpToEnter(keys, found);
  if (found && (backend->extra_keys() != 0 || backend->keys_read() != expected))
    Fail("the editor did not stop at the first Enter");
  if (!found && (backend->keys_read() != keys.size() || backend->extra_keys() != 1))
    Fail("the editor read past the Enter after the keys");
  if (text.size() > 255) Fail("a text longer than 255");
  if (text.size() > static_cast<size_t>(limit) && text.size() > initial.size())
    Fail("typing grew the text past its limit");
  for (unsigned char c : text) {
    if ((c < 32 || c > 126) && initial.find(static_cast<char>(c)) == std::string::npos)
      Fail("a character that is neither printable nor from the initial text");
  }
  return 0;
}
