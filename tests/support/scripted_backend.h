// A console backend that plays a fixed script of key codes, for tests and
// fuzzing. The script holds the codes exactly as WaitKey returns them: a key
// without a character is a 0 followed by its scan code.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"

class ScriptedBackend : public ConsoleBackend {
 public:
  explicit ScriptedBackend(std::string script = {}, uint8_t fallback = 13)
      : script_(std::move(script)), fallback_(fallback) {}

  // Appends codes to the script.
  void Type(const std::string& codes) { script_ += codes; }

  Key WaitForKey(const Screen& screen) override;
  bool KeyWaiting() override { return position_ < script_.size(); }
  void DropKeys() override { position_ = script_.size(); }
  void Present(const Screen&, bool now) override { presents_ += now ? 1 : 0; }
  void Bell() override { ++bells_; }
  void Notice(const std::string& text) override { notices_.push_back(text); }
  bool Interactive() const override { return interactive_; }

  void SetInteractive(bool interactive) { interactive_ = interactive; }
  // How many keys were read after the script ran out (each got the fallback).
  int overruns() const { return overruns_; }
  // How many keys the program has read so far.
  size_t keys_read() const { return position_ + overruns_; }
  size_t remaining() const { return script_.size() - position_; }
  int bells() const { return bells_; }
  int presents() const { return presents_; }
  const std::vector<std::string>& notices() const { return notices_; }

 private:
  std::string script_;
  size_t position_ = 0;
  uint8_t fallback_;
  int overruns_ = 0;
  int bells_ = 0;
  int presents_ = 0;
  bool interactive_ = true;
  std::vector<std::string> notices_;
};
