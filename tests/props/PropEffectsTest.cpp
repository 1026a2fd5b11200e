/*
 * Loads tiny scenes and checks how props change size or vanish. The growing effect is driven by
 * frames, 60 to a second, and the narrowing one by fixed steps, so the tests advance the clock
 * that matters to each. Widening depends on neither and happens once whenever the component is
 * enabled. Loading a scene already enables its components, so the first effect is visible before
 * any time has passed.
 */
#include <gtest/gtest.h>

#include <string>

#include "props/aieScript.h"
#include "props/decrease.h"
#include "props/decrease2.h"
#include "props/increase.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

TEST(aieScriptTest, GrowsFromItsStartScaleAndGoesWithItsParentAfterOneSecond) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Hit
    children:
      - name: Spark
        scale: [3, 3, 3]
        components: [{aieScript: }]
)");
  bd::SceneObject& spark = s.Object("Hit/Spark");
  // Enabling replaces the scene's scale of 3 rather than multiplying it. From there x and y gain
  // 0.002 a frame, giving 1.07 after ten frames, while z stays at 1.
  EXPECT_EQ(spark.localScale(), (bd::Vec3{1.05f, 1.05f, 1}));
  s.Frames(10);
  EXPECT_NEAR(spark.localScale().x, 1.05f + 10 * 0.002f, 1e-5);
  EXPECT_NEAR(spark.localScale().y, 1.05f + 10 * 0.002f, 1e-5);
  EXPECT_EQ(spark.localScale().z, 1);
  s.Frames(49);  // 59 frames: just under 1 s
  EXPECT_TRUE(s.Exists("Hit"));
  s.Frames(1);
  EXPECT_FALSE(s.Exists("Hit"));
  EXPECT_FALSE(s.Exists("Spark"));
}

TEST(aieScriptTest, EachEnablingStartsTheEffectAgain) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Hit
    children:
      - name: Spark
        components: [{aieScript: }]
)");
  bd::SceneObject& spark = s.Object("Hit/Spark");
  s.Frames(30);
  spark.SetActive(false);
  spark.SetActive(true);  // a new start scale and a new 1 s
  EXPECT_EQ(spark.localScale(), (bd::Vec3{1.05f, 1.05f, 1}));
  // Frames 30 and 30 make the full second since the first enabling. Switching the object off does
  // not cancel the removal already pending, so the parent goes now and not 60 frames after the
  // second enabling.
  s.Frames(30);
  EXPECT_FALSE(s.Exists("Hit")) << "the first removal still holds";
}

TEST(aieScriptTest, WithoutAParentItNeitherScalesNorGrows) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Spark
    scale: [2, 2, 2]
    components: [{aieScript: }]
)");
  s.Frames(10);
  // The missing parent is reported before any scale is set, so the object keeps the scene's 2
  // instead of jumping to 1.05, and the later frames add nothing.
  EXPECT_EQ(s.Object("Spark").localScale(), (bd::Vec3{2, 2, 2}));
  EXPECT_TRUE(s.log.ContainsPrefix("error in aieScript.Enabled: missing reference parent of Spark"));
}

TEST(destroyTest, RemovesTheActiveObjectsTaggedDestroytransparentAtStart) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Cleaner
    components: [{destroy: }]
  - {name: Guide1, tag: destroytransparent}
  - name: Group
    children:
      - {name: Guide2, tag: destroytransparent}
  - {name: Hidden, tag: destroytransparent, active: false}
  - {name: Track, tag: Untagged}
)");
  // One step is enough for the search and the removals to finish. Guide2 shows that nested objects
  // are found, and its group stays because only the tagged object itself is removed.
  s.Steps(1);
  EXPECT_FALSE(s.Exists("Guide1"));
  EXPECT_FALSE(s.Exists("Group/Guide2"));
  EXPECT_TRUE(s.Exists("Hidden")) << "searches see active objects only";
  EXPECT_TRUE(s.Exists("Track"));
  EXPECT_TRUE(s.Exists("Group"));
}

TEST(destroyTest, WithNothingTaggedNothingHappens) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Cleaner
    components: [{destroy: }]
  - name: Track
)");
  s.Steps(1);
  EXPECT_TRUE(s.Exists("Cleaner"));
  EXPECT_TRUE(s.Exists("Track"));
  // An empty search result is a normal case and must not be logged as an error.
  EXPECT_FALSE(s.LoggedError());
}

// The limit is tested before the value is added, so the result may pass it: 2.8 widens to 3.8 and
// then stops. Starting at 1 with a value of 0.5 gives 1.5, 2 and 2.5, as each enabling still finds
// x below the limit.
TEST(increaseTest, WidensOnEachEnablingWhileNarrowerThan285) {
  const struct {
    float startX;
    float value;
    float afterFirst, afterSecond, afterThird;
  } cases[] = {
      {2.8f, 1, 3.8f, 3.8f, 3.8f},
      {1, 1, 2, 3, 3},
      {1, 0.5f, 1.5f, 2, 2.5f},
      // 2.85f is a hair below 2.85 itself, so it widens once more.
      {2.85f, 1, 3.85f, 3.85f, 3.85f},
      {2.86f, 1, 2.86f, 2.86f, 2.86f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.startX << " by " << c.value);
    // Six printed decimals are enough here: 2.85f is written as 2.850000 and reads back as the
    // same float, which the borderline row depends on.
    bdtest::SceneTestContext s(R"(
objects:
  - name: Piece
    scale: [)" + std::to_string(c.startX) +
                             R"(, 0.5, 1]
    components: [{increase: {value: )" + std::to_string(c.value) +
                             "}}]\n");
    bd::SceneObject& piece = s.Object("Piece");
    auto& widen = piece.Get<increase>();
    const float startZ = 1;
    const float after[] = {c.afterFirst, c.afterSecond, c.afterThird};
    for (int k = 0; k < 3; ++k) {
      // Loading was the first enabling, so the component is switched off and on only from the
      // second round.
      if (k > 0) {
        widen.SetEnabled(false);
        widen.SetEnabled(true);
      }
      EXPECT_FLOAT_EQ(piece.localScale().x, after[k]) << "enabling " << k + 1;
      // Depth grows by exactly what the width gained and has no limit of its own: when x goes from
      // 2.8 to 3.8, z goes from 1 to 2.
      EXPECT_FLOAT_EQ(piece.localScale().z, startZ + (after[k] - c.startX));
      EXPECT_EQ(piece.localScale().y, 0.5f);
    }
  }
}

// Both classes must behave the same. Each step takes 0.1 from x and z, so ten steps bring 1 to
// about 0 and the eleventh to about -0.1. The tolerance is needed because 0.1 has no exact binary
// form.
TEST(decreaseTest, NarrowsEveryStepAndOnPerdThroughZeroAndBeyond) {
  for (const char* cls : {"decrease", "decrease2"}) {
    SCOPED_TRACE(cls);
    bdtest::SceneTestContext s(R"(
objects:
  - name: Piece
    scale: [1, 0.5, 1]
    components: [{)" + std::string(cls) + ": {value: 0.1}}]\n");
    bd::SceneObject& piece = s.Object("Piece");
    s.Steps(10);
    EXPECT_NEAR(piece.localScale().x, 0, 1e-5);
    EXPECT_NEAR(piece.localScale().z, 0, 1e-5);
    EXPECT_EQ(piece.localScale().y, 0.5f);
    s.Steps(1);
    EXPECT_LT(piece.localScale().x, 0) << "no lower bound";
    EXPECT_LT(piece.localScale().z, 0);

    const float before = piece.localScale().x;
    // No step runs between the two readings, so the further drop to about -0.2 comes from the
    // message alone.
    ASSERT_TRUE(piece.Send("perd"));
    EXPECT_NEAR(piece.localScale().x, before - 0.1f, 1e-6) << "perd narrows at once";
  }
}

}  // namespace
}  // namespace game
