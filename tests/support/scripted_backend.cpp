// Scripted key source.
#include "support/scripted_backend.h"

#include <cstdio>
#include <cstdlib>

Key ScriptedBackend::WaitForKey(const Screen&) {
  if (position_ >= script_.size()) {
    // A program that keeps reading past its script would loop forever in a
    // test; stop it loudly instead.
    if (++overruns_ > 100000) {
      std::fprintf(stderr, "scripted keys: the program kept reading after the script ended\n");
      std::abort();
    }
    return Key{fallback_, 0};
  }
  uint8_t code = static_cast<uint8_t>(script_[position_++]);
  if (code != 0) return Key{code, 0};
  uint8_t scan = 0;
  if (position_ < script_.size()) scan = static_cast<uint8_t>(script_[position_++]);
  return Key{0, scan};
}
