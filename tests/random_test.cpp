// The random sources: draws in pairs are the draws one by one, and the
// clock source is uniform enough for colours and letters.
#include "generation/random.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/scripted_random.h"

namespace {

TEST(RandomSource, PairsAreTheSameDrawsAsOneByOne) {
  ClockRandom by_one(12345);
  ClockRandom by_pairs(12345);
  std::vector<int> expected;
  for (int i = 0; i < 40; ++i) {
    expected.push_back(by_one.Next(7));
    expected.push_back(by_one.Next(94));
  }
  std::vector<int> pairs(80);
  by_pairs.NextPairs(7, 94, 25, pairs.data());
  by_pairs.NextPairs(7, 94, 15, pairs.data() + 50);
  EXPECT_EQ(pairs, expected);

  // A scripted source plays its values in the same order, one draw each.
  ScriptedRandom scripted({3, 10, 4, 11, 5});
  std::vector<int> played(6);
  scripted.NextPairs(8, 16, 3, played.data());
  EXPECT_EQ(played, (std::vector<int>{3, 10, 4, 11, 5, 0}));
  EXPECT_EQ(scripted.draws(), 6);
}

TEST(RandomSource, ClockDrawsCoverTheirRangeEvenly) {
  for (int n : {1, 2, 7, 8, 94, 256}) {
    ClockRandom random(2024u + static_cast<uint32_t>(n));
    std::vector<int> counts(static_cast<size_t>(n));
    const int draws = 2000 * n;
    for (int i = 0; i < draws; ++i) {
      int value = random.Next(n);
      ASSERT_GE(value, 0);
      ASSERT_LT(value, n);
      ++counts[static_cast<size_t>(value)];
    }
    for (int count : counts) {
      EXPECT_GT(count, 1800) << "n = " << n;
      EXPECT_LT(count, 2200) << "n = " << n;
    }
  }
}

}  // namespace
