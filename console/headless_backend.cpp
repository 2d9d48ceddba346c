// Headless console backend.
#include "console/headless_backend.h"

#include <cstdio>

#include "support/text.h"

Key HeadlessBackend::WaitForKey(const Screen&) { return Key{13, 0}; }

void HeadlessBackend::Notice(const std::string& text) {
  // The text may quote a name; nothing of it may act on the terminal.
  std::fprintf(stderr, "zemta: %s\n", EscapeControls(text).c_str());
}
