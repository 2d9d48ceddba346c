// A scripted key source that keeps a copy of the screen as it stood at every
// key read, so a test can look at the screen between keys, and may run a
// check at each read.
#pragma once

#include <functional>
#include <vector>

#include "support/scripted_backend.h"

class RecordingBackend : public ScriptedBackend {
 public:
  using ScriptedBackend::ScriptedBackend;
  Key WaitForKey(const Screen& screen) override {
    seen.push_back(screen);
    if (at_read) at_read(seen.size() - 1);
    return ScriptedBackend::WaitForKey(screen);
  }
  std::vector<Screen> seen;
  std::function<void(size_t)> at_read;
};
