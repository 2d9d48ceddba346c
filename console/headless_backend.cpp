// Headless console backend.
#include "console/headless_backend.h"

#include <cstdio>

Key HeadlessBackend::WaitForKey(const Screen&) { return Key{13, 0}; }

void HeadlessBackend::Notice(const std::string& text) {
  std::fprintf(stderr, "zemta: %s\n", text.c_str());
}
