/*
 * Runs machines from YAML scenes and checks how they load, change state, react to contacts and
 * write to components. Loading mistakes are compared as text with their line and column. The other
 * tests build a SceneTestContext, which enters the start state at once, and then push the machine
 * on with Frames, Steps or SendEvent. Results are read from the state name, the variables, the
 * objects and the log.
 */
#include "platform/machine/Machine.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "support/SceneTestContext.h"

namespace {

using bd::Machine;
using bdtest::SceneTestContext;

// Gives a variable as text, so ints, floats and objects can be compared alike: a count reads "1",
// an object reads as its name.
std::string Var(Machine& m, const char* name) { return bd::FormatValue(m.Variable(m.FindVariable(name))); }

TEST(MachineTest, ScenesReportEveryMistakeInTheirMachinesWithItsPlace) {
  struct Case {
    const char* yaml;  // a machine named M with these keys
    const char* expected;
  };
  const Case cases[] = {
      {"states: {A: {actions: [{Sleep: {}}]}}", "test.yaml:5:29: unknown action \"Sleep\""},
      {"states: {A: {actions: [{Wait: {tiem: 1}}]}}", "Wait has no parameter \"tiem\""},
      {"states: {A: {actions: [{Wait: {time: soon}}]}}", "Wait.time must be a float or {var: NAME}"},
      {"variables: {n: {int: 1}}\n    states: {A: {actions: [{Wait: {time: {var: n}}}]}}",
       "Wait.time: variable n is int, not float"},
      {"states: {A: {actions: [{Wait: {time: {var: t}}}]}}", "Wait.time: machine M has no variable \"t\""},
      {"states: {A: {transitions: {go: B}}}", "machine M has no state \"B\""},
      {"start: B\n    states: {A: }", "machine M has no state \"B\""},
      {"states: {A: {actions: [{SetActive: {gameObject: Nowhere}}]}}", "SetActive.gameObject: no object \"Nowhere\""},
      {"variables: {x: {float: fast}}\n    states: {A: }", "variable x must be {float: 1.5}"},
      {"states: {}", "machine M needs states"},
      {"stats: {}\n    states: {A: }", "machines have no key \"stats\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaml);
    const auto errors = bdtest::LoadErrors(std::string("objects:\n  - name: O\nmachines:\n  M:\n    ") + c.yaml + "\n");
    // One mistake must give one message. The ASSERT also ends the test before errors[0] is read
    // from an empty list.
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0]);
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].rfind("test.yaml:", 0), 0u) << errors[0];
  }
}

TEST(MachineTest, AMachineComponentMustNameAMachineOfTheScene) {
  const auto errors = bdtest::LoadErrors(R"(objects:
  - name: Flow
    components: [Machine: {machine: Rnu}]
machines:
  Run: {states: {A: }}
)");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "test.yaml:3:37: Machine on Flow: no machine \"Rnu\" in the machines section");
}

TEST(MachineTest, WaitsMovesAndTransitionsFrameByFrame) {
  SceneTestContext g(R"(
objects:
  - name: Flow
    components:
      - Machine: {machine: Run}
  - name: Runner
machines:
  Run:
    variables:
      speed: {float: 6}
      laps: {int: 0}
    start: Ready
    states:
      Ready:
        actions:
          - Wait: {time: 0.5, finishEvent: go}
        transitions: {go: Running}
      Running:
        actions:
          - AddVariable: {variable: laps, add: 1}
          - MoveAlongAxis: {gameObject: Runner, axis: [0, 0, 1], speed: {var: speed}}
        transitions: {stop: Stopped}
      Stopped:
        actions:
          - SetVariable: {variable: speed, value: 0}
)");
  Machine& m = g.Get<Machine>("Flow");
  EXPECT_EQ(m.stateName(), "Ready");
  // The wait of 0.5 s is 30 frames long, so after 29 the machine must still be in Ready and one
  // more frame moves it on.
  g.Frames(29);
  EXPECT_EQ(m.stateName(), "Ready");
  g.Frames(1);  // 30 frames: half a second
  EXPECT_EQ(m.stateName(), "Running");
  EXPECT_EQ(Var(m, "laps"), "1") << "entered once; the finished action does not repeat";
  g.Frames(60);
  // 6 units a second are 0.1 a frame, and 60 frames make 6. The tolerance is far below one frame's
  // way, so a step too many or too few would fail.
  EXPECT_NEAR(g.Object("Runner").position().z, 6, 1e-3) << "one second at the variable's speed";
  // The action reads the variable again while it runs: 30 frames at the new speed add another 6,
  // which makes 12 without entering the state anew.
  m.SetFloat("speed", 12);
  g.Frames(30);
  EXPECT_NEAR(g.Object("Runner").position().z, 12, 1e-3);
  m.SendEvent("stop");
  EXPECT_EQ(m.stateName(), "Stopped") << "an event from outside is handled at once";
  // Stopped's action has already run when SendEvent returns, with no frame in between.
  EXPECT_EQ(Var(m, "speed"), "0");
  m.SendEvent("go");  // no transition for it in this state
  EXPECT_EQ(m.stateName(), "Stopped");
}

TEST(MachineTest, FinishedStatesMoveOnAndRunawayLoopsStop) {
  bd::LogCapture log;
  SceneTestContext g(R"(
objects:
  - name: Target
    active: false
  - name: Flow
    components:
      - Machine: {machine: M}
machines:
  M:
    variables:
      hits: {int: 0}
      self: {object: Flow}
    states:
      Show:
        actions:
          - SetActive: {gameObject: Target}
          - Invoke: {gameObject: {var: self}, operation: Nothing}
        transitions: {FINISHED: Count}
      Count:
        actions:
          - AddVariable: {variable: hits, add: 1}
        transitions: {FINISHED: Count2}
      Count2:
        actions:
          - AddVariable: {variable: hits, add: 1}
        transitions: {FINISHED: Count}
)");
  EXPECT_TRUE(g.Object("Target").activeSelf());
  // A target held in a variable is looked up in play: the miss names the object and the line.
  EXPECT_TRUE(log.ContainsPrefix("error in M/Show/Invoke: Flow has no operation \"Nothing\" taking that argument ("));
  // The prefix check above would also pass if the error were logged several times, so the lines
  // are counted here.
  size_t told = 0;
  for (const std::string& line : log.lines()) {
    if (line.starts_with("error in M/Show/Invoke: ")) {
      ++told;
      EXPECT_TRUE(line.ends_with(":17:13)")) << line << ": the action's place in the scene";
    }
  }
  EXPECT_EQ(told, 1u);
  Machine& m = g.Get<Machine>("Flow");
  // The step from Show to Count is the first transition, and each of the 100 enters a state that
  // adds 1, hence 100 hits.
  EXPECT_EQ(Var(m, "hits"), "100") << "every state finishes at once: the loop is cut after 100 transitions";
  EXPECT_TRUE(log.ContainsPrefix("error in M: more than 100 transitions"));
  g.Frames(1);  // and the engine goes on
}

TEST(MachineTest, TriggerContactsBecomeEventsAndFieldsCanBeSet) {
  // The hole is a trigger of 3 units a side around the origin. Runner and Crate both start 9 units
  // away, outside it, so no contact exists until the test moves them.
  SceneTestContext g(R"(
objects:
  - name: Hole
    components:
      - Collider: {size: [3, 3, 3], isTrigger: true}
      - Machine: {machine: Eat}
  - name: Runner
    tag: Player
    position: [0, 0, 9]
    components:
      - Collider: {}
      - RigidBody: {isKinematic: true}
  - name: Crate
    tag: Food
    position: [0, 0, -9]
    components:
      - Collider: {}
      - RigidBody: {useGravity: false}
machines:
  Eat:
    variables:
      prey: {object: }
    states:
      Listen:
        actions:
          - TriggerEvent: {collideTag: Food, sendEvent: eat, storeCollider: {var: prey}}
        transitions: {eat: Eat}
      Eat:
        actions:
          - SetField: {gameObject: {var: prey}, component: Collider, field: isTrigger, value: true}
          - SetField: {gameObject: {var: prey}, component: RigidBody, field: useGravity, value: true}
        transitions: {FINISHED: Listen}
)");
  Machine& m = g.Get<Machine>("Hole");
  // Runner enters first with the wrong tag, which must leave the machine waiting.
  g.Object("Runner").SetPosition({0, 0, 0});
  g.Steps(2);
  EXPECT_EQ(m.stateName(), "Listen") << "only colliders tagged Food count";
  g.Object("Crate").SetPosition({0, 0, 0.5f});
  g.Steps(1);
  // The state name alone proves little here, since Listen to Eat and back happens within the step.
  // The stored prey and the changed collider below show that Eat was really entered.
  EXPECT_EQ(m.stateName(), "Listen") << "ate and came back";
  EXPECT_EQ(Var(m, "prey"), "Crate");
  EXPECT_TRUE(g.Get<bd::Collider>("Crate").isTrigger);
  // Crate had no gravity before, so sinking shows that the second SetField worked as well.
  g.Steps(30);
  EXPECT_LT(g.Object("Crate").position().y, -1) << "falls through, now that it has gravity";
}

// The kick's release: a whole stack of trigger cubes turned into solid bodies of the world by tag.
// Only the active objects of the tag that have the component change; a bad value is one log line.
TEST(MachineTest, AFieldIsSetOnEveryObjectOfATag) {
  // The objects differ in one respect each: A and B fit fully, Away is inactive, Other has another
  // tag, and Mark has the tag but no Collider. A and B also have a RigidBody, so they can fall
  // once the machine has released them.
  SceneTestContext g(R"(
objects:
  - name: Floor
    position: [0, -0.5, 0]
    components: [{Collider: {size: [20, 1, 20]}}]
  - {name: A, tag: Loose, position: [-2, 2, 0], components: [{Collider: {isTrigger: true, group: 4}}, {RigidBody: {}}]}
  - {name: B, tag: Loose, position: [2, 2, 0], components: [{Collider: {isTrigger: true, group: 4}}, {RigidBody: {}}]}
  - {name: Away, tag: Loose, active: false, components: [{Collider: {isTrigger: true, group: 4}}]}
  - {name: Other, tag: Kept, components: [{Collider: {isTrigger: true, group: 4}}]}
  - {name: Mark, tag: Loose}
  - name: Flow
    components: [{Machine: {machine: Release}}]
machines:
  Release:
    variables:
      bad: {float: 0.5}
    states:
      Hold:
        transitions: {go: Go}
      Go:
        actions:
          - SetFieldWithTag: {tag: Loose, component: Collider, field: isTrigger, value: false}
          - SetFieldWithTag: {tag: Loose, component: Collider, field: group, value: 1}
          - SetFieldWithTag: {tag: Loose, component: Collider, field: mask, value: {var: bad}}
)");
  g.Get<Machine>("Flow").SendEvent("go");
  g.Frames(1);
  for (const char* name : {"A", "B"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(g.Get<bd::Collider>(name).isTrigger);
    EXPECT_EQ(g.Get<bd::Collider>(name).group, 1);
    // The first two actions took effect and the third failed, so a value that does not fit leaves
    // its field at -1 and does not undo the others.
    EXPECT_EQ(g.Get<bd::Collider>(name).mask, -1) << "0.5 is no whole number: nothing set";
  }
  EXPECT_TRUE(g.Get<bd::Collider>("Away").isTrigger) << "inactive objects are not in the tag's list";
  EXPECT_TRUE(g.Get<bd::Collider>("Other").isTrigger);
  EXPECT_TRUE(g.log.Contains("error in Release/Go/SetFieldWithTag: the value does not fit Collider.mask"));
  // The floor's top is at y 0, and a cube resting on it has its centre at 0.5. Still being
  // triggers, A and B would drop through from their height of 2 instead of stopping there.
  g.Steps(100);
  EXPECT_NEAR(g.Object("A").position().y, 0.5f, 0.05f) << "solid now: it lands on the floor";
  EXPECT_NEAR(g.Object("B").position().y, 0.5f, 0.05f);
}

}  // namespace
