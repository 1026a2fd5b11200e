/*
 * Builds a runner level from YAML templates, plays it on Bullet physics for a fixed number of
 * frames and reduces the outcome to one summary. RunWorkload sets the global scale, registers the
 * component classes and loads the scene, whose builder component then instantiates the level.
 * Pickups that touch the runner wait in its queue until its next physics step stacks them, and one
 * late step turns the whole stack into free bodies. The components keep their own counters and
 * object pointers, which RunWorkload reads while the engine is still alive.
 */
#include "workload/Workload.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "backends/bullet/BulletWorld.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/PlatformClasses.h"
#include "platform/analytics/Analytics.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/StepMover.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/storage/Prefs.h"

namespace bdbench {
namespace {

using bd::Vec3;

constexpr int kFrames = 2400;
// With 2000 steps in 40 s a step is 0.02 s, so step 1750 falls at 35 s, the `until` of the
// runner's StepMover in kScene. The two must change together, or the stack is kicked while the
// runner still moves.
constexpr int kKickStep = 1750;
constexpr double kFrame = 1.0 / 60.0;

// Groups: 1 world, 2 runner, 4 pickups. World bodies meet each other and the runner; pickups
// see only the runner.
constexpr const char* kScene = R"(
objects:
  - name: Main
    components:
      - WorkloadBuilder: {}
      - StackCounter: {}
  - name: Runner
    components:
      - RigidBody: {isKinematic: true, angularDrag: 0}
      - Collider: {size: [0.6, 1.8, 0.6], center: [0, 0.9, 0], group: 2, mask: 5, friction: 1, margin: 0.04}
      - StepMover: {velocity: [0, 0, 12], amplitude: [2, 0, 0], frequency: [0.8, 0, 0], until: 35}
      - WorkloadRunner: {}
    children:
      - {name: Visual, position: [0, 0.9, 0], scale: [0.6, 1.8, 0.6], components: [{Renderer: {mesh: box}}]}
templates:
  Track:
    name: Track
    components:
      - Collider: {size: [6, 0.5, 21], group: 1, mask: 3, friction: 1, margin: 0.04}
    children:
      - {name: Visual, scale: [6, 0.5, 21], components: [{Renderer: {mesh: box}}]}
  Pickup:
    name: Pickup
    tag: pickup
    components:
      - Collider: {size: [1, 0.25, 1], isTrigger: true, group: 4, mask: 2, friction: 1, margin: 0.04}
      - RigidBody: {PICKUP_BODY, angularDrag: 0, canSleep: false, constraints: 114}
      - WorkloadPickup: {}
    children:
      - {name: Visual, scale: [1, 0.25, 1], components: [{Renderer: {mesh: box}}]}
  Ball:
    name: Ball
    components:
      - Collider: {shape: sphere, radius: 0.3, group: 1, mask: 3, friction: 1}
      - RigidBody: {mass: 1, angularDrag: 0, canSleep: false}
    children:
      - {name: Visual, scale: [0.6, 0.6, 0.6], components: [{Renderer: {mesh: sphere}}]}
  Obstacle:
    name: Obstacle
    components:
      - Collider: {size: [1.2, 1, 0.3], group: 1, mask: 3, friction: 1, margin: 0.04}
    children:
      - {name: Visual, scale: [1.2, 1, 0.3], components: [{Renderer: {mesh: box}}]}
  Prop0: {name: Prop, components: [{PropRotate: {}}], children: [{name: Visual, components: [{Renderer: {mesh: box}}]}]}
  Prop1: {name: Prop, components: [{PropBob: {}}], children: [{name: Visual, components: [{Renderer: {mesh: box}}]}]}
  Prop2: {name: Prop, components: [{PropSway: {}}], children: [{name: Visual, components: [{Renderer: {mesh: box}}]}]}
  Prop3: {name: Prop, components: [{PropPulse: {}}], children: [{name: Visual, components: [{Renderer: {mesh: box}}]}]}
)";

// The scene text creates WorkloadBuilder without arguments, so the scale reaches it through this
// global. It has to be set before the scene is loaded.
int g_scale = 1;

// A pickup's body waits switched off until the kick; a scene written with the game's own pieces
// gives every pickup a kinematic body from the start instead, which the kick makes dynamic.
std::string SceneText(bool kinematicPickups) {
  std::string text = kScene;
  const std::string mark = "PICKUP_BODY";
  // The marker must stay in kScene: if it is not found, replace gets npos as its position and
  // throws std::out_of_range.
  text.replace(text.find(mark), mark.size(), kinematicPickups ? "isKinematic: true" : "enabled: false");
  return text;
}

/// A prop's base pose and its own clock: t after frame n is n/60.
class PropBase : public bd::Component {
 public:
  void Started() override { base_ = object().localPosition(); }
  void Frame() override {
    // Counted before the move, so the first frame gives t = 1/60. Multiplying a frame count,
    // instead of adding up frame times, keeps rounding errors from growing over the run.
    ++frames_;
    Move(double(frames_) * kFrame);
  }
  virtual void Move(double t) = 0;

 protected:
  Vec3 base_;
  long long frames_ = 0;
};

class PropRotate : public PropBase {
  BD_COMPONENT(PropRotate)
 public:
  void Move(double t) override {
    (void)t;
    // Adds 0.5 a frame, 1200 over the 2400 frames. The sum stays in double and is narrowed only
    // for the rotation.
    yaw_ += 30.0 * kFrame;
    // A turn about y alone: one axis-angle rotation (the same as the Euler angles (0, yaw, 0)).
    object().SetLocalRotation(bd::Quat::AngleAxis(float(yaw_), {0, 1, 0}));
  }

 private:
  double yaw_ = 0;
};

class PropBob : public PropBase {
  BD_COMPONENT(PropBob)
 public:
  void Move(double t) override { object().SetLocalPosition({base_.x, float(base_.y + 0.5 * std::sin(t)), base_.z}); }
};

class PropSway : public PropBase {
  BD_COMPONENT(PropSway)
 public:
  void Move(double t) override { object().SetLocalPosition({float(base_.x + 1.5 * std::sin(2 * t)), base_.y, base_.z}); }
};

class PropPulse : public PropBase {
  BD_COMPONENT(PropPulse)
 public:
  void Move(double t) override {
    // Swings between 0.75 and 1.25 and replaces the scale outright; base_ holds only a position.
    const float s = float(1 + 0.25 * std::sin(4 * t));
    object().SetLocalScale({s, s, s});
  }
};

// Each Info keeps its ClassInfo in a function-local static, so one object serves every run and its
// address stays valid in each new registry. The name given here has to match the component's key
// in kScene.
const bd::ClassInfo& PropRotate::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<PropRotate>("PropRotate").Build();
  return info;
}
const bd::ClassInfo& PropBob::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<PropBob>("PropBob").Build();
  return info;
}
const bd::ClassInfo& PropSway::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<PropSway>("PropSway").Build();
  return info;
}
const bd::ClassInfo& PropPulse::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<PropPulse>("PropPulse").Build();
  return info;
}

class WorkloadRunner;

/// A pickup tells the runner when the runner's box overlaps it.
class WorkloadPickup : public bd::Component {
  BD_COMPONENT(WorkloadPickup)
 public:
  void TriggerEntered(bd::Collider& other) override;
};

/// Collects the pickups reported by the last world step (after its mover placed it), and kicks
/// the stack after step 1750.
class WorkloadRunner : public bd::Component {
  BD_COMPONENT(WorkloadRunner)
 public:
  void PhysicsStep() override {
    ++steps;
    // Collecting comes before the kick test, so pickups reported by step 1750 still join the stack
    // that is kicked in step 1751.
    for (bd::SceneObject* p : reported_) Collect(*p);
    reported_.clear();
    // The peer's bodies made in a step first move in the next one, so its kicked cubes fly 250
    // steps: ours move in the step that makes them, so they are made at the start of the next
    // step (the runner has stood still since step 1750).
    if (steps == kKickStep + 1) Kick();
  }
  // Only queues the pickup; its collider, parent and position stay as they are until the next
  // PhysicsStep.
  void Report(bd::SceneObject& pickup) { reported_.push_back(&pickup); }

  int steps = 0;
  int stackedAtKick = 0;
  std::vector<bd::SceneObject*> kicked;

 private:
  void Collect(bd::SceneObject& p) {
    // The tag makes collecting happen once: a pickup queued twice is already "stacked" the second
    // time and is skipped, so the stack is not raised again for it.
    if (!p.CompareTag("pickup")) return;
    p.Get<bd::Collider>().SetEnabled(false);
    p.SetTag("stacked");
    // New cubes go in at the bottom, so the carried ones first rise by one cube height, 0.25.
    // After three pickups their local heights are 1.1, 0.85 and 0.6, oldest on top. The new cube
    // joins carried_ only afterwards, or it would be listed before its own position is set.
    for (bd::SceneObject* c : carried_) c->SetLocalPosition(c->localPosition() + Vec3{0, 0.25f, 0});
    p.SetParent(&object(), false);
    p.SetLocalPosition({0, 0.6f, 0.8f});
    p.SetLocalRotation({});
    carried_.push_back(&p);
  }
  void Kick() {
    // Taken before carried_ is emptied below; it stays 0 in a run that ends before the kick.
    stackedAtKick = int(carried_.size());
    for (bd::SceneObject* c : carried_) {
      c->SetParent(nullptr, true);
      c->SetTag("kicked");
      // Clearing this flag frees a pickup that was kinematic from the start, while
      // SetEnabled(true) below wakes one that waited switched off. Both are done for every cube,
      // so one path serves both kinds of scene.
      c->Get<bd::RigidBody>().isKinematic = false;
      auto& col = c->Get<bd::Collider>();
      // The collider has been off since Collect, so it changes from trigger to solid and from the
      // pickup group to the world group before it is switched on. Mask 3 is 1 + 2: the cube now
      // meets the world bodies, other kicked cubes and the runner.
      col.isTrigger = false;
      col.group = 1;
      col.mask = 3;
      col.SetEnabled(true);
      auto& body = c->Get<bd::RigidBody>();
      body.SetEnabled(true);
      body.AddForce({0, 0, 30}, bd::ForceMode::Impulse);
      kicked.push_back(c);
    }
    carried_.clear();
  }

  std::vector<bd::SceneObject*> reported_;
  std::vector<bd::SceneObject*> carried_;
};

void WorkloadPickup::TriggerEntered(bd::Collider& other) {
  if (auto* r = other.object().TryGet<WorkloadRunner>()) r->Report(object());
}

const bd::ClassInfo& WorkloadPickup::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<WorkloadPickup>("WorkloadPickup").Build();
  return info;
}
const bd::ClassInfo& WorkloadRunner::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<WorkloadRunner>("WorkloadRunner").Build();
  return info;
}

/// Once per frame, one lookup of the objects tagged "stacked".
class StackCounter : public bd::Component {
  BD_COMPONENT(StackCounter)
 public:
  void Frame() override {
    // Kick retags the cubes as "kicked", so the count drops back to 0 after it.
    count = int(scene().FindAllWithTag("stacked").size());
    ++calls;
  }
  int count = 0;
  int calls = 0;
};

const bd::ClassInfo& StackCounter::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<StackCounter>("StackCounter").Build();
  return info;
}

/// Places the level's pieces by the workload's formulas.
class WorkloadBuilder : public bd::Component {
  BD_COMPONENT(WorkloadBuilder)
 public:
  void Created() override {
    bd::Scene& sc = scene();
    const int s = g_scale;
    auto place = [&](const char* name, Vec3 p) -> bd::SceneObject& {
      bd::SceneObject& o = sc.Instantiate(sc.FindTemplate(name));
      o.SetPosition(p);
      return o;
    };
    // Centres run from 10.5 to 388.5, which joins the 21-long pieces end to end from z = 0 to 399.
    // Half the 0.5 thickness below zero puts their top at y = 0, which the heights of the other
    // pieces rely on.
    for (int k = 0; k < 19; ++k) place("Track", {0, -0.25f, float(21 * k + 10.5)});
    for (int r = 0; r < 18 * s; ++r) {
      // Each of 18 stretches gets s rows, 2 apart. At scale 2, rows 0, 1 and 2 stand at z = 13, 15
      // and 34.
      const float z = float(21 * (r / s) + 13 + 2 * (r % s));
      for (float x : {-1.5f, 0.0f, 1.5f}) place("Pickup", {x, 0.125f, z});
    }
    const int n = 20 * s;
    for (int i = 0; i < n; ++i) {
      // Cycles through five lanes: i = 0 to 4 gives x = -1.4, 0, 1.4, -0.7 and 0.7.
      const float x = float(((7 * i) % 5) - 2) * 0.7f;
      // Spreads the balls evenly from z = 15 to 395 at any scale. Scale 1 already gives n = 20, so
      // the divisor is not zero.
      const float z = float(15.0 + 380.0 * i / (n - 1));
      balls.push_back(&place("Ball", {x, 0.3f, z}));
      // Kept in step with balls: the same index is the same ball in both lists.
      ballStart.push_back(balls.back()->position());
    }
    for (int j = 0; j < 15; ++j) place("Obstacle", {j % 2 == 0 ? 1.7f : -1.7f, 0.5f, float(30 + 25 * j)});
    static const char* const kProps[] = {"Prop0", "Prop1", "Prop2", "Prop3"};
    // The spacing shrinks as the scale grows, 10 at scale 1 and 2.5 at scale 4, so more props fill
    // about the same length.
    for (int i = 0; i < 40 * s; ++i) place(kProps[i % 4], {i % 2 == 0 ? -4.0f : 4.0f, 0.5f, float(10.0 * i / s)});
  }
  std::vector<bd::SceneObject*> balls;
  std::vector<Vec3> ballStart;
};

const bd::ClassInfo& WorkloadBuilder::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<WorkloadBuilder>("WorkloadBuilder", -1000).Build();
  return info;
}

}  // namespace

std::string WorkloadSummary::Format() const {
  char buf[512];
  // The ball list comes last because it has no fixed length: text beyond 511 characters is cut
  // there, after all the figures.
  std::snprintf(buf, sizeof buf,
                "workload: scale=%d objects=%d stacked=%d kicked=%d kicked_z mean=%.3f min=%.3f max=%.3f "
                "kicked_y mean=%.3f frames=%d steps=%d count_calls=%d balls moved=%d fell=%d (hit: %s)",
                scale, objects, stacked, kicked, kickedMeanZ, kickedMinZ, kickedMaxZ, kickedMeanY, frames, steps,
                countCalls, ballsMoved, ballsFell, hitBalls.c_str());
  return buf;
}

WorkloadSummary RunWorkload(int scale, bool startupOnly, bool kinematicPickups) {
  g_scale = scale;
  bd::SceneRegistry registry;
  bd::RegisterPlatformClasses(registry.classes);
  for (const bd::ClassInfo* c : {&PropRotate::Info(), &PropBob::Info(), &PropSway::Info(), &PropPulse::Info(),
                                 &WorkloadPickup::Info(), &WorkloadRunner::Info(), &StackCounter::Info(),
                                 &WorkloadBuilder::Info()})
    registry.classes.Add(*c);
  const bd::SceneLoadResult loaded = bd::SceneLoader(registry).LoadString(SceneText(kinematicPickups), "workload.yaml");
  if (!loaded.ok()) throw std::runtime_error("workload scene: " + loaded.errors.front());
  // The stores are declared before the engine, which holds pointers to them, so they are destroyed
  // after it.
  bd::MemoryPrefs prefs;
  bd::MemoryAnalytics analytics;
  bd::Engine engine({&prefs, &analytics, "/nonexistent"});
  engine.AddSystem(std::make_unique<bd::PhysicsSystem>(bd::MakeBulletWorld()));
  engine.LoadScene(loaded.desc);

  bd::Scene& sc = engine.scene();
  auto& builder = *sc.FindPath("Main", false)->TryGet<WorkloadBuilder>();
  auto& counter = *sc.FindPath("Main", false)->TryGet<StackCounter>();
  auto& runner = *sc.FindPath("Runner", false)->TryGet<WorkloadRunner>();
  WorkloadSummary r;
  r.scale = scale;
  r.objects = int(sc.objectCount());
  const int frames = startupOnly ? 1 : kFrames;
  for (int f = 0; f < frames; ++f) engine.RunFrame(kFrame);
  r.frames = frames;
  r.steps = runner.steps;
  r.countCalls = counter.calls;
  r.stacked = runner.stackedAtKick;
  r.kicked = int(runner.kicked.size());
  // With nothing kicked, as in a start-up run, the figures stay 0 and the division by the count is
  // skipped.
  if (r.kicked) {
    r.kickedMinZ = 1e9;
    r.kickedMaxZ = -1e9;
    for (bd::SceneObject* c : runner.kicked) {
      const Vec3 p = c->position();
      r.kickedMeanZ += p.z;
      r.kickedMeanY += p.y;
      r.kickedMinZ = std::min(r.kickedMinZ, double(p.z));
      r.kickedMaxZ = std::max(r.kickedMaxZ, double(p.z));
    }
    r.kickedMeanZ /= r.kicked;
    r.kickedMeanY /= r.kicked;
  }
  for (size_t i = 0; i < builder.balls.size(); ++i) {
    const Vec3 p = builder.balls[i]->position();
    // Compares the end position with the start, not the path between. A ball counted as fallen
    // below has dropped more than 1.3 from its start height of 0.3, so it is counted as moved too.
    if ((p - builder.ballStart[i]).Length() > 0.5f) {
      ++r.ballsMoved;
      r.hitBalls += (r.hitBalls.empty() ? "" : " ") + std::to_string(i);
    }
    if (p.y < -1) ++r.ballsFell;
  }
  return r;
}

}  // namespace bdbench
