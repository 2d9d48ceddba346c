// A random source for tests that plays back a fixed list of values.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "generation/random.h"

// Plays back a list of values (each taken modulo n); after the list it gives 0.
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<int> values = {}) : values_(std::move(values)) {}
  int Next(int n) override {
    ++draws_;
    if (position_ >= values_.size()) return 0;
    return values_[position_++] % n;
  }
  void Mark() override { mark_ = position_; }
  void Rewind() override { position_ = mark_; }
  int draws() const { return draws_; }

 private:
  std::vector<int> values_;
  size_t position_ = 0;
  size_t mark_ = 0;
  int draws_ = 0;
};
