// The console with no terminal (cron, CI, setsid): the screen model is kept
// but shown to nobody, every key prompt is answered at once with Enter, and
// error texts go to the standard error stream so scripts can see them.
#pragma once

#include "console/console.h"

class HeadlessBackend : public ConsoleBackend {
 public:
  Key WaitForKey(const Screen& screen) override;
  bool KeyWaiting() override { return false; }
  void DropKeys() override {}
  void Present(const Screen&, bool) override {}
  void Bell() override {}
  void Notice(const std::string& text) override;
  bool Interactive() const override { return false; }
};
