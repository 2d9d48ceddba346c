// The random source of the palette and character draws. The program seeds a
// linear congruential engine from the clock; tests script the values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A value in 0..n-1; n is at least 1.
  virtual int Next(int n) = 0;
  // `count` pairs of values, drawn as that many pairs of Next calls would
  // draw them: out[2i] in 0..first-1, then out[2i+1] in 0..second-1. One
  // call serves a run of random columns.
  virtual void NextPairs(int first, int second, int count, int* out) {
    for (int i = 0; i < count; ++i) {
      out[2 * i] = Next(first);
      out[2 * i + 1] = Next(second);
    }
  }
  // The place a picture's frames all start from when they are drawn from
  // the same strip: Mark keeps where the source stands, Rewind goes back
  // there, so that the draws after it repeat those after the mark.
  virtual void Mark() = 0;
  virtual void Rewind() = 0;
};

class ClockRandom final : public RandomSource {
 public:
  // Seeded from the time of day.
  ClockRandom();
  explicit ClockRandom(uint32_t seed) : state_(seed) {}
  int Next(int n) override {
    state_ = state_ * kMultiplier + kIncrement;
    return Scale(state_, n);
  }
  // The same draws, without a virtual call for each. The two draws of a pair
  // are both made from the state before it (the second with the two steps
  // in one), so that one multiply stands between one pair and the next, not
  // two.
  void NextPairs(int first, int second, int count, int* out) override {
    uint64_t state = state_;
    for (int i = 0; i < count; ++i) {
      out[2 * i] = Scale(state * kMultiplier + kIncrement, first);
      state = state * kMultiplierTwice + kIncrementTwice;
      out[2 * i + 1] = Scale(state, second);
    }
    state_ = state;
  }
  void Mark() override { mark_ = state_; }
  void Rewind() override { state_ = mark_; }

 private:
  // Knuth's MMIX linear congruential generator, modulo 2^64: one multiply
  // and one add per draw, which matters with two draws for every random
  // column of a long picture. Its high bits are the good ones.
  static constexpr uint64_t kMultiplier = 6364136223846793005ULL;
  static constexpr uint64_t kIncrement = 1442695040888963407ULL;
  // Two steps at once: a(a s + c) + c = a^2 s + (a + 1) c.
  static constexpr uint64_t kMultiplierTwice = kMultiplier * kMultiplier;
  static constexpr uint64_t kIncrementTwice = (kMultiplier + 1) * kIncrement;

  // The state's high 32 bits, scaled to 0..n-1 by Lemire's multiply-shift:
  // uniform enough for picking colours and letters.
  static int Scale(uint64_t state, int n) {
    const uint64_t high = state >> 32;
    return static_cast<int>((high * static_cast<uint32_t>(n)) >> 32);
  }

  uint64_t state_;
  uint64_t mark_ = 0;
};
