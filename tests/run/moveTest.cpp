/*
 * Checks how the move component turns finger drags into sideways motion of the runner. One test
 * fixes the gain it derives from the screen width, the other plays a drag in one measured frame
 * and compares the resulting x with the bounds -2.6 and 2.5.
 */
#include "run/move.h"

#include <gtest/gtest.h>

#include "support/SceneTestContext.h"

namespace game {
namespace {

using bdtest::SceneTestContext;
using Kind = bd::TouchEvent::Kind;

constexpr const char* kRunner = R"(
objects:
  - name: Runner
    tag: Player
    position: [0, 1, 30]
    components:
      - move:
)";

TEST(moveTest, GainComesFromTheScreenWidthAtStart) {
  // The gains equal 590 / width: 590 / 1180 = 0.5 and 590 / 720 = 0.8194444.
  const std::pair<int, float> cases[] = {{1180, 0.5f}, {1080, 0.5462963f}, {720, 0.8194444f}};
  for (const auto& [width, gain] : cases) {
    SceneTestContext g(kRunner, bdtest::SceneOptions{.screenWidth = width});
    EXPECT_FLOAT_EQ(g.Get<move>("Runner").movementSpeed, gain) << width;
    // At a width of 100 the same rule would give 5.9, so an unchanged gain shows it is not worked
    // out again.
    g.engine().screen() = {100, 100};
    g.Frames(1);
    EXPECT_FLOAT_EQ(g.Get<move>("Runner").movementSpeed, gain) << "kept from the start";
  }
}

TEST(moveTest, DragsOfTheFirstFingerSteerWithinTheBounds) {
  struct Case {
    const char* name;
    float startX;
    Kind kind;  // what finger 0 does in the measured frame, after coming down in the one before
    float dx, dy;
    // 7 stands for no touch event in the measured frame; kind, dx and dy are then unused.
    int finger;
    float expectedX;
  };
  const float kLeft = -2.6f;  // the float nearest -2.6
  // At gain 0.5 a drag of 60 px in 1/60 s moves 60 * 0.5 / 60 = 0.5. From -2.3 that would reach
  // -2.8 and stops at the left bound; 18 px from 2.4 would reach 2.55 and stops at 2.5.
  const Case cases[] = {
      {"60 px right in 1/60 s", 0, Kind::Move, 60, 0, 0, 0.5f},
      {"left past the bound", -2.3f, Kind::Move, -60, 0, 0, kLeft},
      {"right past the bound", 2.4f, Kind::Move, 18, 0, 0, 2.5f},
      {"resting finger", 1, Kind::Hold, 0, 0, 0, 1},
      {"lifted finger", 1, Kind::Up, 60, 0, 0, 1},
      {"purely vertical drag", 1, Kind::Move, 0, 80, 0, 1},
      {"second finger's drag", 1, Kind::Move, 60, 0, 1, 1},
      {"placed at 3, no touch", 3, Kind::Hold, 0, 0, 7, 2.5f},
      {"placed at -3, no touch", -3, Kind::Hold, 0, 0, 7, kLeft},
      {"at the left bound's float", kLeft, Kind::Hold, 0, 0, 7, kLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneTestContext g(kRunner, bdtest::SceneOptions{.screenWidth = 1180});
    bd::SceneObject& runner = g.Object("Runner");
    g.Touch(Kind::Down, 500, 900, 0);
    if (c.finger == 1) g.Touch(Kind::Down, 700, 900, 1);
    g.Frames(1);
    // Placed after the frame in which the fingers came down, so only the measured frame acts on
    // this position.
    runner.SetPosition({c.startX, 1, 30});
    if (c.finger != 7) g.Touch(c.kind, (c.finger == 1 ? 700 : 500) + c.dx, 900 + c.dy, c.finger);
    g.Frames(1);
    EXPECT_FLOAT_EQ(runner.position().x, c.expectedX);
    EXPECT_EQ(runner.position().y, 1);
    EXPECT_EQ(runner.position().z, 30);
  }
}

}  // namespace
}  // namespace game
