/*
 * Checks the trigger component on a finish volume: an entering object tagged Player activates the
 * object named by Endscrn, an object with another tag does not, and a missing Endscrn is logged as
 * an error on entry. Entries are detected in physics steps, so a test places an object and then
 * steps.
 */
#include "run/trigger.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

using bdtest::SceneTestContext;

constexpr const char* kFinish = R"(
objects:
  - name: Finish
    position: [0, 0, 100]
    components:
      - Collider: {size: [6, 4, 2], isTrigger: true}
      - trigger: {Endscrn: EndScreen}
  - name: EndScreen
    active: false
  - name: Crate
    tag: Respawn
    components:
      - Collider: {}
      - RigidBody: {useGravity: false}
  - name: Runner
    tag: Player
    components:
      - Collider: {}
      - RigidBody: {isKinematic: true}
)";

TEST(triggerTest, TheRunnerEnteringTheFinishShowsTheEndScreen) {
  SceneTestContext g(kFinish);
  // The crate goes in first and alone, so an end screen shown for just anything that enters would
  // already be active at the check below.
  g.Object("Crate").SetPosition({0, 0, 100});
  g.Steps(2);
  EXPECT_FALSE(g.Object("EndScreen").activeSelf()) << "only the runner counts";
  g.Object("Runner").SetPosition({1, 0, 100});
  g.Steps(1);
  EXPECT_TRUE(g.Object("EndScreen").activeSelf());
}

TEST(triggerTest, WithoutAnEndScreenTheEntryFails) {
  bd::LogCapture log;
  SceneTestContext g(R"(
objects:
  - name: Finish
    components:
      - Collider: {isTrigger: true}
      - trigger:
  - name: Runner
    tag: Player
    components:
      - Collider: {}
      - RigidBody: {isKinematic: true}
)");
  // Both objects stand at the origin and overlap from the start, so the first step already
  // delivers the entry.
  g.Steps(1);
  EXPECT_TRUE(log.Contains("error in trigger.TriggerEntered: missing reference Endscrn"));
}

}  // namespace
}  // namespace game
