/*
 * Checks when the engine calls each lifecycle hook, how its clocks advance, and when destruction
 * and timed routines take effect. Recorder and EarlyRecorder write their hooks to a shared log,
 * which the tests compare with the exact expected order. Each test loads a scene, which already
 * runs the starts of active objects, and then steps frames of 1/60 s by hand. Frame counts in the
 * tests are therefore times: 60 frames are one second.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/EngineFixture.h"
#include "platform/scene/Recorder.h"

namespace bd::test {
namespace {

using ::testing::ElementsAre;

class SceneLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log is shared by all tests in the process, so entries of an earlier test would otherwise
    // break the exact comparisons.
    HookLog().clear();
    fx.registry.classes.Add(Recorder::Info());
    fx.registry.classes.Add(EarlyRecorder::Info());
  }
  EngineFixture fx;
};

TEST_F(SceneLifecycleTest, LoadCreatesAllThenEnablesAllThenStartsInExecutionOrder) {
  fx.Load(R"(
objects:
  - {name: A, components: [Recorder: ]}
  - {name: B, components: [EarlyRecorder: ]}
)");
  // B is listed second in the scene but has order -10 against A's 0, so it goes first in each of
  // the three phases.
  EXPECT_THAT(HookLog(), ElementsAre("B.Created", "A.Created", "B.Enabled", "A.Enabled", "B.Started",
                                     "A.Started"));
}

TEST_F(SceneLifecycleTest, InactiveObjectIsCreatedOnFirstActivationAndStartedBeforeItsFirstTick) {
  fx.Load(R"(
objects:
  - {name: A, active: false, components: [Recorder: ]}
)");
  EXPECT_TRUE(HookLog().empty());
  SceneObject& a = fx.Object("A");
  a.SetActive(true);
  // Activation creates and enables at once, but Started waits for the next frame, where it runs
  // ahead of the first Frame call.
  EXPECT_THAT(HookLog(), ElementsAre("A.Created", "A.Enabled"));
  fx.engine->RunFrames(1);
  EXPECT_THAT(HookLog(), ElementsAre("A.Created", "A.Enabled", "A.Started"));
  EXPECT_EQ(a.Get<Recorder>().frames, 1);
  a.SetActive(false);
  a.SetActive(true);
  // Switching off and on again repeats Disabled and Enabled only; Created and Started happen once.
  EXPECT_THAT(HookLog(), ElementsAre("A.Created", "A.Enabled", "A.Started", "A.Disabled", "A.Enabled"));
}

TEST_F(SceneLifecycleTest, ComponentDisabledBeforeItsStartStartsOnlyWhenEnabled) {
  fx.Load(R"(
objects:
  - {name: A, components: [Recorder: {enabled: false}]}
)");
  // Created depends on the object being active, not on the component's enabled flag.
  EXPECT_THAT(HookLog(), ElementsAre("A.Created"));
  fx.engine->RunFrames(3);
  Recorder& r = fx.Object("A").Get<Recorder>();
  EXPECT_EQ(r.frames, 0);
  r.SetEnabled(true);
  fx.engine->RunFrames(1);
  EXPECT_THAT(HookLog(), ElementsAre("A.Created", "A.Enabled", "A.Started"));
  EXPECT_EQ(r.frames, 1);
}

TEST_F(SceneLifecycleTest, ObjectsInstantiatedDuringAStartAreStartedInTheSameLoad) {
  fx.Load(R"(
templates:
  Spawned:
    components: [Recorder: ]
objects:
  - {name: A, components: [Recorder: {spawn: Spawned}]}
)");
  // No frame is run here: the copy made inside A's Started gets its own start before Load returns.
  EXPECT_THAT(HookLog(), ElementsAre("A.Created", "A.Enabled", "A.Started", "Spawned.Created",
                                     "Spawned.Enabled", "Spawned.Started"));
}

TEST_F(SceneLifecycleTest, HeadlessFramesAdvanceExactClocks) {
  fx.Load("objects:\n  - {name: A, components: [Recorder: ]}\n");
  fx.engine->RunFrames(60);
  const Recorder& r = fx.Object("A").Get<Recorder>();
  EXPECT_EQ(r.frames, 60);
  // 50 steps in one second make a physics step of 0.02 s, so some frames run no step.
  EXPECT_EQ(r.steps, 50);
  EXPECT_DOUBLE_EQ(fx.engine->time().gameTime(), 1.0);
  // A long frame is clamped, so a stall never runs away with physics steps.
  fx.engine->RunFrame(5.0);
  // Unclamped, 5 s would need 250 steps. The 12 that run cover 0.24 s.
  EXPECT_EQ(r.steps, 50 + 12);
}

TEST_F(SceneLifecycleTest, DestructionIsDeferredToTheEndOfTheFrame) {
  Scene& scene = fx.Load(R"(
objects:
  - name: A
    components: [Recorder: ]
    children:
      - {name: Child, tag: Kid, components: [Recorder: ]}
)");
  SceneObject& a = fx.Object("A");
  ObjectRef ref(&a);
  ObjectRef child(&fx.Object("Child"));
  // Drops the hooks logged during the load, so the check below sees the destruction alone.
  HookLog().clear();
  scene.Destroy(a);
  EXPECT_TRUE(ref.IsSet()) << "still present within the frame";
  EXPECT_EQ(scene.FindAllWithTag("Kid").size(), 1u);
  fx.engine->RunFrames(1);
  EXPECT_FALSE(ref.IsSet());
  EXPECT_FALSE(child.IsSet());
  EXPECT_EQ(scene.FindAllWithTag("Kid").size(), 0u);
  // The whole subtree is disabled before any of it is destroyed, parent before child in both
  // passes.
  EXPECT_THAT(HookLog(), ElementsAre("A.Disabled", "Child.Disabled", "A.Destroyed", "Child.Destroyed"));
}

TEST_F(SceneLifecycleTest, ScheduledDestructionRunsOnGameTime) {
  Scene& scene = fx.Load("objects:\n  - {name: A}\n");
  ObjectRef ref(&fx.Object("A"));
  scene.Destroy(fx.Object("A"), 0.5);
  // 29 frames reach about 0.483 s, short of the 0.5 s delay; the thirtieth reaches it.
  fx.engine->RunFrames(29);
  EXPECT_TRUE(ref.IsSet());
  fx.engine->RunFrames(1);  // game time 0.5 s
  EXPECT_FALSE(ref.IsSet());
}

TEST_F(SceneLifecycleTest, TimedRoutineResumesAfterItsWaitAndEndsWithItsObject) {
  fx.Load("objects:\n  - {name: A, components: [Recorder: ]}\n  - {name: B, components: [Recorder: ]}\n");
  Recorder& a = fx.Object("A").Get<Recorder>();
  Recorder& b = fx.Object("B").Get<Recorder>();
  int bResumed = 0;
  a.StartRoutine("Wait", 1.0, [&a] { a.Bump(); });
  b.StartRoutine("Wait", 1.0, [&bResumed] { ++bResumed; });
  fx.engine->RunFrames(30);
  // B goes halfway through its wait, so its callback must never run.
  fx.engine->scene().Destroy(b.object());
  // 30 + 29 = 59 frames leave the routine of A one frame short of its 1 s wait.
  fx.engine->RunFrames(29);
  EXPECT_EQ(a.count, 0);
  fx.engine->RunFrames(1);
  EXPECT_EQ(a.count, 1);
  fx.engine->RunFrames(60);
  EXPECT_EQ(a.count, 1) << "a routine resumes once";
  EXPECT_EQ(bResumed, 0) << "a routine ends with its object";
}

TEST_F(SceneLifecycleTest, PlatformErrorAbandonsOnlyTheFailingCall) {
  fx.Load(R"(
objects:
  - {name: A, components: [Recorder: ]}
  - {name: B, components: [Recorder: ]}
)");
  // Has to exist before the failing call, or the error line would not be captured.
  LogCapture log;
  SceneObject& a = fx.Object("A");
  // Send reports whether the operation was found and accepted its argument, not whether it
  // succeeded: Fail raises an error inside, which is logged, and the result is still true.
  EXPECT_TRUE(a.Send("Fail"));  // its target is unset
  EXPECT_TRUE(log.Contains("error in Recorder.Fail: missing reference target")) << log.lines().size();
  EXPECT_TRUE(a.Send("Add", 2));
  EXPECT_EQ(a.Get<Recorder>().count, 2);
  EXPECT_FALSE(a.Send("NoSuchOperation"));
  EXPECT_FALSE(a.Send("Add", std::string("two"))) << "an argument of the wrong kind is refused";
  // The refused call left the count at 2, so the operation did not run.
  EXPECT_EQ(a.Get<Recorder>().count, 2);
}

}  // namespace
}  // namespace bd::test
