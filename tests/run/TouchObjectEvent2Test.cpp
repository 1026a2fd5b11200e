/*
 * Drives a state machine whose states all run the TouchObjectEvent2 action, and reads back what
 * the action did from the state name, the machine's variables and its last recorded raycast. Scene
 * builds the YAML, Touching loads it and feeds it touches, and the tests compare the outcome. A
 * touch is queued first and takes effect when a frame runs, so the order of Touch and Frames
 * matters.
 */
#include "run/TouchObjectEvent2.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/machine/Machine.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

using bdtest::SceneTestContext;
using Kind = bd::TouchEvent::Kind;

// The camera looks along +z from the origin: the screen's centre (540, 960) points at Target.
// Every state watches Target again, so the state names record the last event.
std::string Scene(const std::string& params, bool camera = true) {
  // params lands inside the action's braces, right after its last setting, so a non-empty value
  // has to begin with a comma. Without camera the Cam object keeps its Camera component and loses
  // only the tag, which lets a test put the tag back later.
  return std::string(R"(
objects:
  - name: Cam
    tag: )") + (camera ? "MainCamera" : "Untagged") + R"(
    components:
      - Camera: {}
  - name: Target
    layer: 5
    position: [0, 0, 10]
    components:
      - Collider: {}
  - name: OtherLayer
    layer: 6
    position: [0, 0, 5]
    components:
      - Collider: {}
  - name: SameLayer
    layer: 5
    active: false
    position: [0, 0, 7]
    components:
      - Collider: {}
  - name: Flow
    components:
      - Machine: {machine: M}
machines:
  M:
    variables:
      finger: {int: -1}
      point: {vector: [0, 0, 0]}
      normal: {vector: [0, 0, 0]}
      one: {int: 1}
    states:
      Idle: &watch
        actions:
          - TouchObjectEvent2: {gameObject: Target, touchBegan: began, touchMoved: moved, touchStationary: still,
                                touchEnded: ended, touchCanceled: cancelled, storeFingerId: {var: finger},
                                storeHitPoint: {var: point}, storeHitNormal: {var: normal})" +
         params + R"(}
        transitions: {began: Began, moved: Moved, still: Still, ended: Ended, cancelled: Cancelled}
      Began: *watch
      Moved: *watch
      Still: *watch
      Ended: *watch
      Cancelled: *watch
)";
}

struct Touching {
  explicit Touching(const std::string& params = "", bool camera = true) : g(Scene(params, camera)) {}
  SceneTestContext g;
  bd::Machine& m() { return g.Get<bd::Machine>("Flow"); }
  std::string state() { return std::string(m().stateName()); }
  std::string var(const char* n) { return bd::FormatValue(m().Variable(m().FindVariable(n))); }
  // Queues one touch and runs the frame that handles it. The defaults put finger 0 at the screen's
  // centre, straight on Target.
  void Frame(Kind kind, float x = 540, float y = 960, int finger = 0) {
    g.Touch(kind, x, y, finger);
    g.Frames(1);
  }
};

TEST(TouchObjectEvent2Test, EachPhaseOfAFingerOnTheObjectSendsItsEvent) {
  Touching t;
  t.Frame(Kind::Down);
  EXPECT_EQ(t.state(), "Began");
  EXPECT_EQ(t.var("finger"), "0");
  const bd::Vec3 point = std::get<bd::Vec3>(t.m().Variable(t.m().FindVariable("point")));
  // The near face of Target: its centre at z 10 less half a unit of depth.
  EXPECT_NEAR(point.z, 9.5f, 1e-4);
  EXPECT_NEAR(point.x, 0, 1e-4);
  EXPECT_EQ(t.var("normal"), "0 0 -1");
  t.Frame(Kind::Move, 545, 960);
  EXPECT_EQ(t.state(), "Moved");
  // No new touch is queued, yet the finger is still down from the frames before, so this frame
  // counts as stationary.
  t.g.Frames(1);
  EXPECT_EQ(t.state(), "Still");
  t.Frame(Kind::Up, 545, 960);
  EXPECT_EQ(t.state(), "Ended");
  // The finger was lifted above, so it has to come down again before there is a touch to cancel.
  t.Frame(Kind::Down);
  t.Frame(Kind::Cancel);
  EXPECT_EQ(t.state(), "Cancelled");
}

TEST(TouchObjectEvent2Test, SlidingOffTheObjectSendsNothingButRecordsTheMiss) {
  Touching t;
  t.Frame(Kind::Down);
  // Makes sure a hit was on record, so that the false below can only come from the slide.
  ASSERT_TRUE(t.m().lastRaycastHit());
  t.Frame(Kind::Move, 5, 5);  // a corner of the screen: nothing there
  EXPECT_EQ(t.state(), "Began");
  EXPECT_FALSE(t.m().lastRaycastHit());
}

TEST(TouchObjectEvent2Test, WhatBlocksOrFiltersTheTouch) {
  struct Case {
    const char* name;
    // Spliced into the action's settings, hence the leading comma in the cases below.
    std::string params;
    bool sameLayerInFront;
    int finger;
    bool reached;
  };
  // OtherLayer stands at z 5 in every case, while SameLayer at z 7 is switched on only for the
  // blocking one. The variable one holds 1, which differs from the touching finger 0. For the ray,
  // 9.3 passes the hit at 9.2 and 9 ends before it.
  const Case cases[] = {
      {"another layer in front does not block", "", false, 0, true},
      {"the same layer in front blocks", "", true, 0, false},
      {"fingerId set to the touching finger", ", fingerId: 0", false, 0, true},
      {"fingerId set to another finger", ", fingerId: {var: one}", false, 0, false},
      {"pick ray long enough", ", pickDistance: 9.3", false, 0, true},  // hit at 9.2 from the near plane
      {"pick ray too short", ", pickDistance: 9", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Touching t(c.params);
    t.g.Object("SameLayer").SetActive(c.sameLayerInFront);
    t.Frame(Kind::Down, 540, 960, c.finger);
    EXPECT_EQ(t.state(), c.reached ? "Began" : "Idle");
  }
}

TEST(TouchObjectEvent2Test, OnlyTheFirstTouchOnTheObjectCountsInAFrame) {
  Touching t;
  // Both points lie on Target. The first touch has the higher finger id, so picking the lowest id
  // or the latest touch would store 2 and fail.
  t.g.Touch(Kind::Down, 540, 960, 4);
  t.g.Touch(Kind::Down, 541, 960, 2);
  t.g.Frames(1);
  EXPECT_EQ(t.var("finger"), "4");
}

TEST(TouchObjectEvent2Test, NoTouchLeavesTheLastHitAlone) {
  Touching t;
  t.Frame(Kind::Down);
  t.Frame(Kind::Up);
  const bd::RaycastHit before = t.m().lastRaycast();
  t.g.Frames(2);
  EXPECT_TRUE(t.m().lastRaycastHit());
  EXPECT_EQ(t.m().lastRaycast().collider, before.collider);
}

TEST(TouchObjectEvent2Test, WithoutAMainCameraTheActionLogsAndFinishes) {
  // Set up before the scene, so that lines logged while the scene is built are caught too.
  bd::LogCapture log;
  Touching t("", /*camera=*/false);
  t.g.Frames(1);
  EXPECT_TRUE(log.Contains("error in M/Idle/TouchObjectEvent2: No MainCamera defined!"));
  t.g.Object("Cam").SetTag("MainCamera");
  log.Clear();
  t.Frame(Kind::Down);
  EXPECT_EQ(t.state(), "Idle") << "finished: no more work until the state is entered again";
  EXPECT_TRUE(log.lines().empty());
  t.m().SendEvent("began");  // entered anew, it watches again
  // The finger has been down since the frame above, so lifting it gives the newly entered state an
  // end to report.
  t.Frame(Kind::Up);
  EXPECT_EQ(t.state(), "Ended");
}

}  // namespace
}  // namespace game
