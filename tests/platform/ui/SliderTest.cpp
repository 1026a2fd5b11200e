/*
 * Checks that a slider ranging from -1 to 3 clamps both the value it is loaded with and those
 * passed to SetValue: 7 loads as 3, and -1.5 becomes -1.
 */
#include <gtest/gtest.h>

#include "platform/ui/Slider.h"
#include "support/SceneTestContext.h"

namespace bd {
namespace {

TEST(SliderTest, KeepsItsValueInsideTheRange) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Bar
    components: [{Slider: {minValue: -1, maxValue: 3, value: 7}}]
)");
  Slider& bar = s.Get<Slider>("Bar");
  EXPECT_EQ(bar.value, 3) << "a scene value outside the range is brought in";
  const struct {
    float set, shown;
  } cases[] = {{0.5f, 0.5f}, {-1, -1}, {3, 3}, {-1.5f, -1}, {9, 3}};
  for (const auto& c : cases) {
    bar.SetValue(c.set);
    EXPECT_EQ(bar.value, c.shown) << c.set;
  }
}

}  // namespace
}  // namespace bd
