/*
 * Loads small YAML scenes whose machines run flow actions, then reads the outcome back from
 * variables, objects, labels and the log. Making a SceneTestContext loads the scene and already
 * enters the machine's first state, so many checks follow with no frame stepped; Frames then
 * drives the actions that take time or repeat. Mistakes found at loading go through LoadErrors
 * instead, while those that show up in play become log lines. A LogCapture therefore has to exist
 * before the scene whose messages it is to catch.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/machine/Machine.h"
#include "platform/physics/RigidBody.h"
#include "platform/text/Label.h"
#include "support/SceneTestContext.h"

namespace {

using bd::Machine;
using bdtest::SceneTestContext;

TEST(FlowActionsTest, LoadingReportsMistakesInTheFlowActionsWithTheirPlace) {
  struct Case {
    const char* action;
    const char* expected;
  };
  // The scene around these actions supplies object O, template T and the int variable n, so each
  // line holds a single mistake. CountTag, for example, names a variable that exists and fails on
  // its type alone.
  const Case cases[] = {
      {"Spawn: {template: Nothing}", "Spawn.template: no template \"Nothing\""},
      {"Spawn: {template: T, parent: Nowhere}", "Spawn.parent: no object \"Nowhere\""},
      {"FloatOperation: {a: 1, b: {var: missing}}", "FloatOperation.b: machine M has no variable \"missing\""},
      {"FloatCompare: {a: high}", "FloatCompare.a must be a float or {var: NAME}"},
      {"CountTag: {tag: PickUp, store: {var: n}}", "CountTag.store: variable n is int, not float"},
      {"WaitForRest: {tag: Respawn, time: soon}", "WaitForRest.time must be a float or {var: NAME}"},
      {"SetLabel: {gameObject: O, fromLabel: Gone}", "SetLabel.fromLabel: no object \"Gone\""},
      {"SetLocalPosition: {gameObject: O, y: [1, 2]}", "SetLocalPosition.y must be a float or {var: NAME}"},
      {"EnableComponent: {gameObject: O, enabled: maybe}", "EnableComponent.enabled must be true, false or {var: NAME}"},
      {"GetField: {gameObject: O, wut: 1}", "GetField has no parameter \"wut\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    const auto errors = bdtest::LoadErrors(std::string("objects:\n  - name: O\ntemplates:\n  T: {}\nmachines:\n  M:\n"
                                                       "    variables: {n: {int: 0}}\n    states: {A: {actions: [{") +
                                           c.action + "}]}}\n");
    // Exactly one error is wanted, so a mistake must not set off follow-up messages. Being an
    // ASSERT, it also keeps errors[0] from being read when the list is empty.
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0]);
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].rfind("test.yaml:8:", 0), 0u) << errors[0];
  }
}

TEST(FlowActionsTest, ArithmeticAndComparisonOnVariables) {
  struct Case {
    const char* op;
    float a, b, expected;
  };
  // The less obvious rows: floor goes down rather than towards zero (-1.5 gives -2), round takes a
  // half up (2.5 gives 3), and clamp holds a between 0 and b, so 12 with b 10 gives 10 and -3
  // gives 0.
  const Case cases[] = {{"add", 2, 3, 5},        {"subtract", 2, 3, -1},  {"multiply", 2.5f, 4, 10},
                        {"divide", 7, 2, 3.5f},  {"min", 2, 3, 2},        {"max", 2, 3, 3},
                        {"floor", -1.5f, 0, -2}, {"round", 2.5f, 0, 3},   {"clamp", 12, 10, 10},
                        {"clamp", -3, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    // r starts at 99, which no case expects, so an operation that stored nothing would be noticed.
    // One operand comes from a variable and the other is written out, which covers both ways of
    // giving a float. FloatCompare reads r after FloatOperation has stored it, so the order of the
    // two actions matters.
    SceneTestContext g(std::string(R"(
objects:
  - name: Flow
    components:
      - Machine: {machine: M}
machines:
  M:
    variables: {r: {float: 99}, a: {float: )") + std::to_string(c.a) + R"(}}
    states:
      A:
        actions:
          - FloatOperation: {a: {var: a}, operation: )" + c.op + ", b: " + std::to_string(c.b) + R"(, store: {var: r}}
          - FloatCompare: {a: {var: r}, b: 3, less: low, equal: same, greater: high}
        transitions: {low: Low, same: Same, high: High}
      Low:
      Same:
      High:
)");
    Machine& m = g.Get<Machine>("Flow");
    EXPECT_FLOAT_EQ(m.GetFloat("r"), c.expected);
    // The limit is the 3 given to FloatCompare: 7 / 2 = 3.5 ends in High, max of 2 and 3 in Same,
    // 2 - 3 = -1 in Low.
    EXPECT_EQ(m.stateName(), c.expected < 3 ? "Low" : c.expected == 3 ? "Same" : "High");
  }
  // A division by zero leaves the variable and says so.
  bd::LogCapture log;
  SceneTestContext g(R"(
objects:
  - name: Flow
    components:
      - Machine: {machine: M}
machines:
  M:
    variables: {r: {float: 7}}
    states: {A: {actions: [{FloatOperation: {a: 1, operation: divide, b: 0, store: {var: r}}}]}}
)");
  EXPECT_EQ(g.Get<Machine>("Flow").GetFloat("r"), 7);
  EXPECT_TRUE(log.ContainsPrefix("error in M/A/FloatOperation: cannot divide"));
}

TEST(FlowActionsTest, TagsAreCountedAndTheFarthestOneFoundEveryFrame) {
  // Other stands farthest away but has no tag, so it must not count. C2 sits at x 1 and z 9 and
  // the expected result is exactly 9, the z coordinate; the straight distance from the origin
  // would be about 9.06.
  SceneTestContext g(R"(
objects:
  - name: Flow
    components:
      - Machine: {machine: M}
  - {name: C1, tag: Respawn, position: [0, 0, 4]}
  - {name: C2, tag: Respawn, position: [1, 0, 9]}
  - {name: Other, position: [0, 0, 50]}
machines:
  M:
    variables: {n: {float: 0}, far: {float: 0}, who: {object: }}
    states:
      A:
        actions:
          - CountTag: {tag: Respawn, store: {var: n}, everyFrame: true}
          - FarthestWithTag: {tag: Respawn, store: {var: far}, storeObject: {var: who}, everyFrame: true}
)");
  Machine& m = g.Get<Machine>("Flow");
  g.Frames(1);
  EXPECT_EQ(m.GetFloat("n"), 2);
  EXPECT_EQ(m.GetFloat("far"), 9);
  g.Object("C1").SetPosition({0, 0, 20});
  // An inactive object drops out of both the count and the search, which leaves C1 at its new z of
  // 20.
  g.Object("C2").SetActive(false);
  g.Frames(1);
  EXPECT_EQ(m.GetFloat("n"), 1);
  EXPECT_EQ(m.GetFloat("far"), 20);
  EXPECT_EQ(bd::FormatValue(m.Variable(m.FindVariable("who"))), "C1");
}

TEST(FlowActionsTest, WaitForRestEndsWhenTheBodiesStopOrAtItsTimeAndRemovesWhatFell) {
  // Ground reaches 10 units from the centre with its top at y 0. Cube starts resting on it, while
  // Faller at x 50 has nothing below and drops past the destroyBelow height of -5.
  auto scene = [](const char* time) {
    return std::string(R"(
objects:
  - name: Flow
    components:
      - Machine: {machine: M}
  - {name: Ground, position: [0, -0.5, 0], components: [{Collider: {size: [20, 1, 20]}}]}
  - {name: Cube, tag: Respawn, position: [0, 0.5, 0], components: [{Collider: {}}, {RigidBody: {drag: 0.9}}]}
  - {name: Faller, tag: Respawn, position: [50, 5, 0], components: [{Collider: {}}, {RigidBody: {}}]}
machines:
  M:
    states:
      A:
        actions:
          - WaitForRest: {tag: Respawn, minTime: 0.5, time: )") + time + R"(, destroyBelow: -5, finishEvent: done}
        transitions: {done: B}
      B:
)";
  };
  {
    SceneTestContext g(scene("3"));
    g.Object("Cube").Get<bd::RigidBody>().SetVelocity({0, 0, 6});
    Machine& m = g.Get<Machine>("Flow");
    int frames = 0;
    // The frame limit turns a wait that does not end into a failed check instead of a hanging
    // test.
    while (m.stateName() == "A" && frames < 400) {
      g.Frames(1);
      ++frames;
    }
    EXPECT_EQ(m.stateName(), "B");
    // At 60 frames a second the time-out of 3 s would come around frame 180, so fewer than 179
    // means that rest ended the wait. The minimum time of 0.5 s is 30 frames.
    EXPECT_LT(frames, 179) << "the sliding cube came to rest before the time-out";
    EXPECT_GT(frames, 30) << "not before the minimum time";
    EXPECT_EQ(g.scene().FindAllWithTag("Respawn").size(), 1u) << "the one that fell off was removed";
  }
  {
    SceneTestContext g(scene("1"));
    // Without drag the cube keeps its speed, so the time of 1 s has to end the wait. That is about
    // frame 60, and the checks at 58 and 61 leave room for rounding.
    g.Object("Cube").Get<bd::RigidBody>().drag = 0;
    g.Object("Cube").Get<bd::RigidBody>().SetVelocity({0, 0, 6});  // still sliding at the time-out
    Machine& m = g.Get<Machine>("Flow");
    g.Frames(58);
    EXPECT_EQ(m.stateName(), "A");
    g.Frames(3);
    EXPECT_EQ(m.stateName(), "B");
  }
}

TEST(FlowActionsTest, SpawnLabelsRemoteVariablesPositionsAndComponents) {
  bd::LogCapture log;
  SceneTestContext g(R"(
objects:
  - name: Flow
    components:
      - Machine: {machine: M}
  - name: Tally
    components:
      - Machine: {machine: T}
  - {name: Spot, position: [1, 2, 3]}
  - name: Canvas
  - {name: Score, components: [{Label: {text: "0"}}]}
  - {name: Level, components: [{Label: {text: "7"}}]}
  - {name: Title, components: [{Label: {text: ""}}]}
  - {name: Lamp, components: [{Renderer: {mesh: box}}]}
  - {name: Body, position: [5, 1, 5]}
templates:
  Spark: {name: Spark, position: [0, 9, 0]}
machines:
  T:
    variables: {good: {float: 2}, total: {float: 0}}
    states: {Idle: }
  M:
    variables: {made: {object: }, h: {float: 3}, got: {float: 0}}
    states:
      A:
        actions:
          - Spawn: {template: Spark, at: Spot, offset: [0, 1, 0], store: {var: made}}
          - Spawn: {template: Spark, parent: Canvas}
          - SetLabel: {gameObject: Score, text: "x{}", value: {var: h}}
          - SetLabel: {gameObject: Title, text: "LEVEL {} COMPLETE", fromLabel: Level}
          - SetVariableOn: {gameObject: Tally, variable: good, value: 1, add: true}
          - SetVariableOn: {gameObject: Tally, variable: total, value: 2.5}
          - SetLocalPosition: {gameObject: Body, y: {var: h}, scale: 0.25}
          - EnableComponent: {gameObject: Lamp, component: Renderer, enabled: false}
          - GetField: {gameObject: {var: made}, component: Label, field: text, store: {var: got}}
          - Destroy: {gameObject: {var: made}, delay: 0.5}
)");
  // The Spark spawned without a parent is a root, the other hangs under Canvas, so searching the
  // roots finds the right one.
  bd::SceneObject* spotSpark = nullptr;
  for (bd::SceneObject* o : g.scene().roots()) {
    if (o->name() == "Spark") spotSpark = o;
  }
  ASSERT_NE(spotSpark, nullptr);
  // Spot's y of 2 plus the offset of 1 gives 3; the template's own y of 9 is replaced.
  EXPECT_NEAR(spotSpark->position().y, 3, 1e-5) << "at the spot, plus the offset";
  EXPECT_EQ(g.Object("Canvas").children().size(), 1u) << "under its parent";
  EXPECT_EQ(g.Get<bd::Label>("Score").text, "x3");
  EXPECT_EQ(g.Get<bd::Label>("Title").text, "LEVEL 7 COMPLETE");
  Machine& t = g.Get<Machine>("Tally");
  // With add the value goes on top, 2 + 1 = 3; without it the value replaces what was there, as
  // total shows.
  EXPECT_EQ(t.GetFloat("good"), 3);
  EXPECT_EQ(t.GetFloat("total"), 2.5f);
  EXPECT_EQ(g.Object("Body").localPosition().x, 5) << "only y was given";
  // The variable's 3 times the scale of 0.25.
  EXPECT_EQ(g.Object("Body").localPosition().y, 0.75f);
  EXPECT_FALSE(g.Object("Lamp").FindComponent("Renderer")->enabled());
  // The spark in the variable is only known in play: the miss names it and the action's line.
  EXPECT_TRUE(log.ContainsPrefix("error in M/A/GetField: Spark has no Label (test.yaml:35:13)"));
  // 40 frames are about 0.67 s, past the delay of 0.5 s. Destroy comes after the failed GetField,
  // so this also shows that the error did not stop the actions behind it.
  g.Frames(40);
  for (bd::SceneObject* o : g.scene().roots()) EXPECT_NE(o->name(), "Spark") << "the spot's spark went after 0.5 s";
  // The variable made held just the first Spark, so the one under Canvas stays.
  EXPECT_EQ(g.Object("Canvas").children().size(), 1u);
}

}  // namespace
