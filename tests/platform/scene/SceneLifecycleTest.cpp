/*
 * Follows components and objects from load to destruction by the hooks they write to a shared log,
 * whose exact order the tests compare. Frames are run by hand without a window, so game time,
 * physics steps, timed destruction and routines can be checked to the frame. The last tests
 * replace a scene while the engine runs and count live components, to tell the moment a scene is
 * gone for its users from the moment its memory is given back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "support/SceneTestContext.h"
#include "platform/scene/Recorder.h"

namespace bd::test {
namespace {

using ::testing::ElementsAre;

class SceneLifecycleTest : public ::testing::Test {
 protected:
  // The log is shared by the recorders of every test, so entries left by an earlier one would
  // break the exact comparisons.
  void SetUp() override {
    HookLog().clear();
  }
  bdtest::SceneTestContext fx{bdtest::EngineOnly({.extra = {&Recorder::Info(), &EarlyRecorder::Info()}})};
};

// B is listed second, but its EarlyRecorder runs first in every phase. Each phase finishes for
// both objects before the next begins, so a component being enabled can count on the others having
// been created.
TEST_F(SceneLifecycleTest, LoadCreatesAllThenEnablesAllThenStartsInExecutionOrder) {
  fx.Load(R"(
objects:
  - {name: A, components: [Recorder: ]}
  - {name: B, components: [EarlyRecorder: ]}
)");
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
  EXPECT_THAT(HookLog(), ElementsAre("A.Created", "A.Enabled"));
  // The start waits for the next frame and comes before its tick, which is why that same frame
  // already counts as 1. Switching the object off and on again repeats neither the creation nor
  // the start.
  fx.engine().RunFrames(1);
  EXPECT_THAT(HookLog(), ElementsAre("A.Created", "A.Enabled", "A.Started"));
  EXPECT_EQ(a.Get<Recorder>().frames, 1);
  a.SetActive(false);
  a.SetActive(true);
  EXPECT_THAT(HookLog(), ElementsAre("A.Created", "A.Enabled", "A.Started", "A.Disabled", "A.Enabled"));
}

TEST_F(SceneLifecycleTest, ComponentDisabledBeforeItsStartStartsOnlyWhenEnabled) {
  fx.Load(R"(
objects:
  - {name: A, components: [Recorder: {enabled: false}]}
)");
  // Unlike a component on an inactive object, a disabled one on an active object is created at
  // load. It is not enabled, started or ticked until it is switched on.
  EXPECT_THAT(HookLog(), ElementsAre("A.Created"));
  fx.engine().RunFrames(3);
  Recorder& r = fx.Object("A").Get<Recorder>();
  EXPECT_EQ(r.frames, 0);
  r.SetEnabled(true);
  fx.engine().RunFrames(1);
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
  // No frame is run here: the load itself goes on until the object spawned by A's start has been
  // started too.
  EXPECT_THAT(HookLog(), ElementsAre("A.Created", "A.Enabled", "A.Started", "Spawned.Created",
                                     "Spawned.Enabled", "Spawned.Started"));
}

TEST_F(SceneLifecycleTest, HeadlessFramesAdvanceExactClocks) {
  fx.Load("objects:\n  - {name: A, components: [Recorder: ]}\n");
  // Sixty frames make exactly one second of game time, so a frame lasts 1/60 s, and 50 steps in
  // that second make a step 0.02 s.
  fx.engine().RunFrames(60);
  const Recorder& r = fx.Object("A").Get<Recorder>();
  EXPECT_EQ(r.frames, 60);
  EXPECT_EQ(r.steps, 50);
  EXPECT_DOUBLE_EQ(fx.engine().time().gameTime(), 1.0);
  // A long frame is clamped, so a stall never runs away with physics steps.
  fx.engine().RunFrame(5.0);
  // Five seconds unclamped would be 250 steps of 0.02 s; the clamp lets 12 through.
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
  HookLog().clear();
  // This only marks A. Until the frame ends, references and searches still find it and its child.
  scene.Destroy(a);
  EXPECT_TRUE(ref.IsSet()) << "still present within the frame";
  EXPECT_EQ(scene.FindAllWithTag("Kid").size(), 1u);
  fx.engine().RunFrames(1);
  EXPECT_FALSE(ref.IsSet());
  EXPECT_FALSE(child.IsSet());
  EXPECT_EQ(scene.FindAllWithTag("Kid").size(), 0u);
  // Both objects are disabled before either is destroyed, the parent first each time.
  EXPECT_THAT(HookLog(), ElementsAre("A.Disabled", "Child.Disabled", "A.Destroyed", "Child.Destroyed"));
}

TEST_F(SceneLifecycleTest, ScheduledDestructionRunsOnGameTime) {
  Scene& scene = fx.Load("objects:\n  - {name: A}\n");
  ObjectRef ref(&fx.Object("A"));
  scene.Destroy(fx.Object("A"), 0.5);
  // After 29 frames game time is about 0.483 s, short of the 0.5 s asked for; the 30th frame
  // reaches it.
  fx.engine().RunFrames(29);
  EXPECT_TRUE(ref.IsSet());
  fx.engine().RunFrames(1);  // game time 0.5 s
  EXPECT_FALSE(ref.IsSet());
}

TEST_F(SceneLifecycleTest, TimedRoutineResumesAfterItsWaitAndEndsWithItsObject) {
  fx.Load("objects:\n  - {name: A, components: [Recorder: ]}\n  - {name: B, components: [Recorder: ]}\n");
  Recorder& a = fx.Object("A").Get<Recorder>();
  Recorder& b = fx.Object("B").Get<Recorder>();
  int bResumed = 0;
  // Both routines are due at frame 60. B is destroyed after frame 30, so only A's is left to
  // resume.
  a.StartRoutine("Wait", 1.0, [&a] { a.Bump(); });
  b.StartRoutine("Wait", 1.0, [&bResumed] { ++bResumed; });
  fx.engine().RunFrames(30);
  fx.engine().scene().Destroy(b.object());
  // That makes 59 frames, about 0.983 s, one frame before the wait is over.
  fx.engine().RunFrames(29);
  EXPECT_EQ(a.count, 0);
  fx.engine().RunFrames(1);
  EXPECT_EQ(a.count, 1);
  // Another full second, long enough for a routine that wrongly repeated its wait to show.
  fx.engine().RunFrames(60);
  EXPECT_EQ(a.count, 1) << "a routine resumes once";
  EXPECT_EQ(bResumed, 0) << "a routine ends with its object";
}

TEST_F(SceneLifecycleTest, PlatformErrorAbandonsOnlyTheFailingCall) {
  fx.Load(R"(
objects:
  - {name: A, components: [Recorder: ]}
  - {name: B, components: [Recorder: ]}
)");
  LogCapture log;
  SceneObject& a = fx.Object("A");
  // Send reports whether the call was accepted, not whether it succeeded: Fail is found and run,
  // so the result is true and the error goes to the log. The next call to the same component works
  // as usual.
  EXPECT_TRUE(a.Send("Fail"));  // its target is unset
  EXPECT_TRUE(log.Contains("error in Recorder.Fail: missing reference target")) << log.lines().size();
  EXPECT_TRUE(a.Send("Add", 2));
  EXPECT_EQ(a.Get<Recorder>().count, 2);
  EXPECT_FALSE(a.Send("NoSuchOperation"));
  EXPECT_FALSE(a.Send("Add", std::string("two"))) << "an argument of the wrong kind is refused";
  EXPECT_EQ(a.Get<Recorder>().count, 2);
}

/// Counts its live instances: whether a component's memory has been given back yet.
class Counted : public Behaviour {
 public:
  // The static inside the function is built once, on first use, so every caller gets the same
  // ClassInfo.
  static const ClassInfo& Info() {
    static const ClassInfo info = ClassBuilder<Counted>("Counted").Build();
    return info;
  }
  const ClassInfo& Class() const override { return Info(); }
  Counted() { ++live; }
  ~Counted() override { --live; }
  // One count for all scenes and engines, so a test sets it to 0 before it loads anything.
  static inline int live = 0;
};

TEST_F(SceneLifecycleTest, AReplacedScenesHooksRunInTheFrameOfTheReloadAndItsMemoryGoesOnTheNextFrames) {
  bdtest::SceneTestContext ctx{bdtest::EngineOnly({.extra = {&Recorder::Info(), &Counted::Info()}})};
  Counted::live = 0;
  Scene& old = ctx.Load(R"(
objects:
  - name: A
    components: [Recorder: , Counted: ]
    children:
      - {name: Child, components: [Recorder: , Counted: ]}
)");
  // A level's worth of objects made by code, and one name the file does not bear.
  for (int i = 0; i < 1500; ++i) old.CreateObject("Made" + std::to_string(i % 50), &ctx.Object("A")).AddComponent(Counted::Info());
  old.CreateObject("OnlyInTheOldScene");
  // Taken while the old scene is current, to show later that handles into it read as unset. The
  // 1500 objects share 50 names, so Made7 stands for 30 of them and the path gives the first.
  ObjectRef a(&ctx.Object("A")), child(&ctx.Object("Child")), made(&ctx.Object("A/Made7"));
  HookLog().clear();
  ctx.engine().RequestReload();
  ctx.engine().RunFrames(1);
  // The old scene's hooks, in their order, all before the new one's; every handle to it absent.
  EXPECT_THAT(HookLog(), ElementsAre("A.Disabled", "Child.Disabled", "A.Destroyed", "Child.Destroyed", "A.Created",
                                     "Child.Created", "A.Enabled", "Child.Enabled", "A.Started", "Child.Started"));
  EXPECT_FALSE(a.IsSet());
  EXPECT_FALSE(child.IsSet());
  EXPECT_FALSE(made.IsSet());
  Scene& now = ctx.engine().scene();
  // Only A and Child come from the file. What code added to the old scene must be neither counted
  // nor found here, even while its memory is still held.
  EXPECT_EQ(now.objectCount(), 2u);
  EXPECT_EQ(now.FindPath("OnlyInTheOldScene", true), nullptr);
  EXPECT_EQ(now.FindPath("A/Made7", true), nullptr);
  EXPECT_EQ(&now.FindPath("A/Child", false)->Get<Counted>(), &ctx.Object("Child").Get<Counted>());
  // The old scene holds 1502 instances, 1500 made by code and two loaded, and the new one holds
  // two.
  EXPECT_EQ(Counted::live, 2 + 1502) << "the old scene's memory is not freed in the frame that builds the new one";
  int frames = 0;
  // The limit of 60 frames lets the test fail instead of looping forever if the memory is never
  // freed.
  while (Counted::live > 2 && frames < 60) {
    ctx.engine().RunFrames(1);
    ++frames;
  }
  EXPECT_EQ(Counted::live, 2);
  EXPECT_GT(frames, 1) << "freed a slice a frame";
  // Freeing 1502 components in ten frames at most means about 150 or more a frame on average.
  EXPECT_LE(frames, 10);
  // Names the new scene makes are found as ever, the ones it shares with the old one included.
  now.CreateObject("Made7", &ctx.Object("A"));
  EXPECT_NE(now.FindPath("A/Made7", true), nullptr);
}

TEST_F(SceneLifecycleTest, AnEngineEndsWithAReplacedSceneStillBeingFreed) {
  Counted::live = 0;
  {
    bdtest::SceneTestContext ctx{bdtest::EngineOnly({.extra = {&Counted::Info()}})};
    ctx.Load("objects:\n  - {name: A, components: [Counted: ]}\n");
    // Two reloads without a frame between them leave two replaced scenes waiting beside the
    // current one, one instance in each, hence 3. Leaving the block destroys the engine in that
    // state, and the count must still come down to 0.
    ctx.engine().Reload();
    ctx.engine().Reload();
    EXPECT_EQ(Counted::live, 3);
  }
  EXPECT_EQ(Counted::live, 0);
}

}  // namespace
}  // namespace bd::test
