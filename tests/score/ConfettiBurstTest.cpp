/*
 * Spawns one confetti burst from a template in a small headless scene and follows it by fixed 0.02
 * s steps through its life: pieces made, rising, falling, gone. Each check depends on the time the
 * earlier steps have added up to, so changing one step count shifts the later phases.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "score/ConfettiBurst.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

TEST(ConfettiBurstTest, ABurstThrowsItsPiecesUpInItsColoursLetsThemFallAndRemovesItself) {
  bdtest::SceneTestContext s(R"(
templates:
  Piece:
    components: [{Renderer: {mesh: box}}]
  Burst:
    components:
      - ConfettiBurst: {piece: Piece, count: 12, speed: 8, spread: 3, gravity: 9, life: 1.5,
                        colors: [[255, 0, 0], [0, 0, 255]]}
objects:
  - name: Ground
)");
  // Counted before the burst exists, so the last comparison covers the burst object as well as its
  // pieces.
  const size_t before = s.scene().objectCount();
  bd::SceneObject& burst = s.scene().Instantiate(s.scene().FindTemplate("Burst"));
  burst.SetPosition({0, 2, 400});
  s.Steps(1);
  ASSERT_EQ(burst.children().size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    const bd::Rgba c = burst.children()[i]->Get<bd::Renderer>().sharedMaterial().color();
    EXPECT_EQ(c.ToBytes().r, i % 2 == 0 ? 255 : 0) << "piece " << i << " takes the colours in turn";
  }
  s.Steps(10);  // 0.2 s: every piece on its way up, spread around the burst
  float lowest = 1e9f, highest = -1e9f;
  for (const bd::SceneObject* p : burst.children()) {
    lowest = std::min(lowest, p->position().y);
    EXPECT_LE(std::abs(p->localPosition().x), 3 * 0.2f + 1e-3f);
  }
  EXPECT_GT(lowest, 2.5f) << "thrown up";
  s.Steps(50);  // 1.2 s: past the top, falling
  for (const bd::SceneObject* p : burst.children()) highest = std::max(highest, p->position().y);
  const float wasHighest = highest;
  s.Steps(5);
  // Start over from the floor value: with the old maximum carried in, the new one could never be
  // lower and the comparison below would fail.
  highest = -1e9f;
  for (const bd::SceneObject* p : burst.children()) highest = std::max(highest, p->position().y);
  EXPECT_LT(highest, wasHighest) << "every piece falls";
  // 1 + 10 + 50 + 5 + 20 steps make 86, or 1.72 s against a life of 1.5 s. `burst` must not be
  // used after this.
  s.Steps(20);  // past its life
  EXPECT_EQ(s.scene().objectCount(), before) << "the burst and its pieces are gone";
  EXPECT_FALSE(s.LoggedError());
}

}  // namespace
}  // namespace game
