#include "platform/render/PoseHistory.h"

#include <gtest/gtest.h>

#include "platform/scene/Engine.h"
#include "support/SceneTestContext.h"

namespace bd {
namespace {

/// Plays the physics world: each step moves the body 1 along x, as a dynamic body's pose would be
/// written back; then the history records, as the renderer does after the physics system.
class SteppingSystem : public EngineSystem {
 public:
  explicit SteppingSystem(PoseHistory& history) : history_(history) {}
  void StepPhysics(Engine& engine, float) override {
    SceneObject* body = engine.scene().FindPath("Body", false);
    body->SetPosition(body->position() + Vec3{1, 0, 0});
    history_.AfterStep(engine.scene(), [](const SceneObject& o) { return o.name() != "Untracked"; });
  }

 private:
  PoseHistory& history_;
};

class PoseHistoryTest : public testing::Test {
 protected:
  PoseHistoryTest() : scene_(bdtest::EngineOnly()) {
    scene_.engine().AddSystem(std::make_unique<SteppingSystem>(history_));
    scene_.Load("objects:\n  - name: Body\n  - name: Untracked\n");
  }
  float DrawnX(const char* name) {
    return history_.WorldMatrix(scene_.Object(name), scene_.engine().stepFraction()).Translation().x;
  }

  PoseHistory history_;
  bdtest::SceneTestContext scene_;
};

TEST_F(PoseHistoryTest, DrawsBetweenTheLastTwoStepsByTheClocksFraction) {
  Engine& e = scene_.engine();
  e.RunFrame(0.03);  // one step (x = 1), 0.01 s into the next
  EXPECT_FLOAT_EQ(DrawnX("Body"), 1) << "nothing to glide from after the first step";
  e.RunFrame(0.02);  // a second step (x = 2), still 0.01 s in
  EXPECT_FLOAT_EQ(e.stepFraction(), 0.5f);
  EXPECT_FLOAT_EQ(DrawnX("Body"), 1.5f);
  e.RunFrame(0.005);  // no step this frame: the pose glides on
  EXPECT_FLOAT_EQ(DrawnX("Body"), 1.75f);
}

TEST_F(PoseHistoryTest, ObjectsMovedSinceTheStepOrUntrackedAreDrawnWhereTheyAre) {
  Engine& e = scene_.engine();
  e.RunFrame(0.02);
  e.RunFrame(0.03);
  scene_.Object("Body").SetPosition({10, 0, 0});  // as Frame() would, after the step
  EXPECT_FLOAT_EQ(DrawnX("Body"), 10);
  scene_.Object("Untracked").SetPosition({4, 0, 0});
  EXPECT_FLOAT_EQ(DrawnX("Untracked"), 4);
}

}  // namespace
}  // namespace bd
