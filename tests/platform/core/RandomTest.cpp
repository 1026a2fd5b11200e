/*
 * Seeds the shared generator at the start of each test and checks ranges and repeatability over
 * many draws, so a failure repeats with the same numbers.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/core/Random.h"

namespace bd {
namespace {

TEST(RandomTest, IntegerDrawExcludesItsUpperBoundAndReachesEveryOtherValue) {
  Random::Seed(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = Random::Range(2, 10);
    ASSERT_GE(v, 2);
    ASSERT_LT(v, 10);
    seen.insert(v);
  }
  // 2 to 9 are eight values.
  EXPECT_EQ(seen.size(), 8u);
  EXPECT_EQ(Random::Range(5, 5), 5);
  // An empty or reversed range gives its first argument.
  EXPECT_EQ(Random::Range(5, 3), 5);
}

TEST(RandomTest, FloatDrawStaysInsideBothBounds) {
  Random::Seed(2);
  float lo = 10, hi = -10;
  for (int i = 0; i < 20000; ++i) {
    const float v = Random::Range(-1.5f, 1.5f);
    ASSERT_GE(v, -1.5f);
    ASSERT_LE(v, 1.5f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // A band of 0.01 at one end of a range 3 wide should catch about 67 of the 20000 draws.
  EXPECT_LT(lo, -1.49f);
  EXPECT_GT(hi, 1.49f);
  EXPECT_EQ(Random::Range(0.7f, 0.7f), 0.7f);
}

TEST(RandomTest, SpherePoints) {
  Random::Seed(3);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_LE(Random::InsideUnitSphere().Length(), 1.0f + 1e-6f);
    EXPECT_NEAR(Random::OnUnitSphere().Length(), 1.0f, 1e-5f);
  }
}

TEST(RandomTest, TheSameSeedGivesTheSameDraws) {
  auto draws = [] {
    std::vector<float> v;
    // Mixes integer and float draws, so both must follow the seed.
    for (int i = 0; i < 50; ++i) v.push_back(float(Random::Range(0, 1000)) + Random::Value());
    return v;
  };
  Random::Seed(42);
  const auto a = draws();
  Random::Seed(42);
  EXPECT_EQ(a, draws());
}

}  // namespace
}  // namespace bd
