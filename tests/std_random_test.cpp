// The program's random source: numbers stay below n and cover 0 to n - 1, and a seed gives
// the same numbers on every standard library, which is what lets a recording replay the
// same figures on another machine.
#include "platform/std_random.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace figedit {
namespace {

TEST(StdRandomTest, NumbersStayBelowTheirBoundAndCoverIt) {
  StdRandom random(7);
  random.Randomize();
  for (const std::uint16_t n : {1, 2, 3, 7, 100, 1000, 65535}) {
    std::set<std::uint16_t> seen;
    for (int i = 0; i < 20000; ++i) {
      const std::uint16_t v = random.Random(n);
      ASSERT_LT(v, n) << "n = " << n;
      seen.insert(v);
    }
    if (n <= 1000) {
      EXPECT_EQ(seen.size(), n) << "n = " << n << " leaves numbers out";
    }
  }
  EXPECT_EQ(random.Random(0), 0);
}

TEST(StdRandomTest, ASeedGivesTheSameNumbersEverywhere) {
  // The reduction is the program's own over the engine's numbers, which the standard fixes:
  // mt19937 seeded with 5489 gives 3499211612 first. A number is taken when it lies below
  // the largest multiple of n, and reduced modulo n.
  std::mt19937 engine(5489);
  ASSERT_EQ(engine(), 3499211612u);
  StdRandom random(5489);
  random.Randomize();
  std::vector<std::uint16_t> got;
  for (int i = 0; i < 4; ++i) got.push_back(random.Random(100));
  std::mt19937 reference(5489);
  std::vector<std::uint16_t> want;
  for (int i = 0; i < 4; ++i) want.push_back(static_cast<std::uint16_t>(reference() % 100));
  EXPECT_EQ(got, want);
  EXPECT_EQ(got.front(), 3499211612u % 100);
  // Randomize with a fixed seed starts the same sequence again.
  random.Randomize();
  EXPECT_EQ(random.Random(100), got.front());
}

TEST(StdRandomTest, NumbersFromTheLastWholeMultipleOnAreDrawnAgain) {
  // 2^32 = 65900 * 65175 + 65146: for n = 65175 the engine's numbers from 4294902150 on
  // would favour the small results, so they are drawn again. Find a seed whose first number
  // is one of them and check that the second one is used.
  constexpr std::uint16_t n = 65175;
  constexpr std::uint32_t first_rejected = 4294902150u;
  for (std::uint32_t seed = 0; seed < 3000000; ++seed) {
    std::mt19937 engine(seed);
    const std::uint32_t first = engine();
    if (first < first_rejected) continue;
    const std::uint32_t second = engine();
    ASSERT_LT(second, first_rejected) << "seed " << seed << " needs a third draw";
    StdRandom random(seed);
    random.Randomize();
    EXPECT_EQ(random.Random(n), second % n) << "seed " << seed;
    return;
  }
  FAIL() << "no seed below 3000000 starts with a number to draw again";
}

}  // namespace
}  // namespace figedit
