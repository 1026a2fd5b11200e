// Pausing in the engine's frame step: nothing of the game moves, input still arrives, drawing
// slows down, and resuming picks up exactly where it stopped.
#include <gtest/gtest.h>

#include <vector>

#include "platform/machine/Machine.h"
#include "platform/scene/Engine.h"
#include "platform/scene/EngineSystem.h"
#include "support/SceneTestContext.h"

namespace bd {
namespace {

// Counts the engine's calls per frame and logs pause changes, so the test can compare totals
// before and after a stretch of frames.
struct CountingSystem : EngineSystem {
  int inputs = 0, draws = 0;
  std::vector<bool> changes;
  void BeginFrame(Engine&) override { ++inputs; }
  void Render(Engine&) override { ++draws; }
  void PauseChanged(Engine&, bool paused) override { changes.push_back(paused); }
};

TEST(PauseTest, APausedFrameOnlyReadsInputAndDrawsNowAndThen) {
  bdtest::SceneTestContext g(R"(
objects:
  - name: Mover
    components: [Machine: {machine: M}]
machines:
  M:
    start: Go
    states:
      Go:
        actions:
          - MoveAlongAxis: {axis: [0, 0, 1], speed: 6}
          - Wait: {time: 1, finishEvent: done}
        transitions: {done: Done}
      Done:
)");
  auto counting = std::make_unique<CountingSystem>();
  // The reference is taken before ownership moves to the engine; it stays valid as long as the
  // engine keeps the system.
  CountingSystem& c = *counting;
  g.engine().AddSystem(std::move(counting));
  std::vector<bool> heard;
  const int id = g.engine().AddPauseListener([&](bool p) { heard.push_back(p); });

  // Frames are 1/60 s, so 30 of them use 0.5 s of the 1 s wait and move the object 3 units at
  // speed 6.
  g.Frames(30);  // half the wait
  const float z = g.Object("Mover").position().z;
  const double t = g.engine().time().gameTime();
  g.engine().Pause();
  g.engine().Pause();  // twice is once
  // Counts are taken after the pause, so the differences below cover paused frames alone.
  const int inputs = c.inputs, draws = c.draws;
  g.Frames(60);  // one second of paused frames
  EXPECT_EQ(g.Object("Mover").position().z, z);
  EXPECT_EQ(g.engine().time().gameTime(), t);
  EXPECT_EQ(g.Get<Machine>("Mover").stateName(), "Go");
  EXPECT_EQ(c.inputs - inputs, 60) << "input is read every frame, so a tap can resume";
  // At 60 frames a second, 0.1 s is 6 frames, so 60 paused frames give 60 / 6 = 10 drawings.
  EXPECT_EQ(c.draws - draws, 10) << "a drawing every 0.1 s, the first at once";

  g.engine().Resume();
  // 30 frames before the pause plus 29 now make 59 of the 60 the wait needs.
  g.Frames(29);
  EXPECT_EQ(g.Get<Machine>("Mover").stateName(), "Go") << "the wait has one frame to go";
  g.Frames(1);
  EXPECT_EQ(g.Get<Machine>("Mover").stateName(), "Done");
  EXPECT_NEAR(g.Object("Mover").position().z, 6.0f, 1e-4f) << "one second of moving, no more, no less";
  // The second Pause call added no entry: one true and one false are all that the system and the
  // listener saw.
  EXPECT_EQ(c.changes, (std::vector<bool>{true, false}));
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  g.engine().RemovePauseListener(id);
  // The listener is gone, so this pause must leave its list at two entries.
  g.engine().Pause();
  EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
}  // namespace bd
