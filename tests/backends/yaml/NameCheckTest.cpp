// The names content gives as text are checked against the object they act on when the scene
// loads: for each object that runs a shared machine, inside templates, and on the class alone
// when the object is only known in play.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/SceneTestContext.h"

namespace {

// Loads small scenes whose text names something that does not exist and compares the load errors
// with the exact list expected. Each row of the table holds a title, a scene and its errors; one
// loop feeds the scene to LoadErrors and compares the whole result. The rows share no state, so a
// new case is just a new row. The scenes differ in how the target is known: by the object that
// runs the machine, by a template, by a variable or by a tag.
TEST(NameCheckTest, EachNameIsCheckedOnItsTarget) {
  const struct {
    // Shown by the trace when a row fails, so it should tell the rows apart.
    const char* what;
    const char* yaml;
    // The full messages in the order they are reported. Valid uses in the same scene have no
    // entry: in the first row A has a SquashPop and passes, so the one error is for B, though both
    // run machine M.
    std::vector<std::string> errors;
  } cases[] = {
      {"a machine run by two objects is checked on each of them",
       R"(objects:
  - {name: A, components: [{SquashPop: {}}, {Machine: {machine: M}}]}
  - {name: B, components: [{Machine: {machine: M}}]}
machines:
  M:
    states:
      S:
        actions:
          - Invoke: {operation: Pop}
)",
       {"test.yaml:9:33: Invoke.operation: B has no operation \"Pop\" (it has: Machine.SendEvent)"}},
      {"a template's machine is checked on the template's object",
       R"(objects: []
templates:
  Spark: {name: Spark, components: [{Machine: {machine: M}}]}
machines:
  M:
    states:
      S:
        actions:
          - EnableComponent: {component: Renderer}
)",
       {"test.yaml:9:42: EnableComponent.component: Spark has no Renderer (it has: Machine)"}},
      {"an object held in a variable is looked up in play; the class and its fields at load",
       R"(objects:
  - {name: A, components: [{Machine: {machine: M}}]}
machines:
  M:
    variables: {o: {object: A}}
    states:
      S:
        actions:
          - Invoke: {gameObject: {var: o}, operation: Anything}
          - EnableComponent: {gameObject: {var: o}, component: Renderr}
          - SetField: {gameObject: {var: o}, component: Label, field: txt, value: 1}
)",
       {"test.yaml:10:64: EnableComponent.component: no component class \"Renderr\"",
        "test.yaml:11:71: SetField.field: Label has no field \"txt\" (it has: text, color, faceColor, "
        "outlineColor, size, align, world)"}},
      {"an action on the objects of a tag is checked on the class alone",
       R"(objects:
  - {name: A, components: [{Machine: {machine: M}}]}
machines:
  M:
    states:
      S:
        actions:
          - SetFieldWithTag: {tag: Cube, component: Collider, field: isTrigger, value: false}
          - SetFieldWithTag: {tag: Cube, component: Colider, field: isTrigger, value: false}
          - SetFieldWithTag: {tag: Cube, component: Collider, field: trigger, value: false}
)",
       {"test.yaml:9:53: SetFieldWithTag.component: no component class \"Colider\"",
        "test.yaml:10:70: SetFieldWithTag.field: Collider has no field \"trigger\" (it has: shape, size, center, "
        "radius, height, isTrigger, group, mask, friction, restitution, margin)"}},
      {"a word is one of the action's words",
       R"(objects:
  - {name: A, components: [{Machine: {machine: M}}]}
machines:
  M:
    states:
      S:
        actions:
          - MoveAlongAxis: {space: selff}
)",
       {"test.yaml:8:36: MoveAlongAxis.space: \"selff\" is not one of world, self"}},
      {"a Button's event needs a machine on its target, its operation the operation there",
       R"(objects:
  - name: Canvas
    children:
      - {name: Go, components: [{Button: {event: go}}]}
      - {name: Kick, components: [{Button: {target: Go, operation: Tap}}]}
      - {name: Boom, components: [{Button: {target: Go, operation: Explode}}]}
)",
       {"test.yaml:4:50: Button.event on Canvas/Go: Canvas/Go has no state machine for event \"go\" (it has: Button)",
        "test.yaml:6:68: Button.operation on Canvas/Boom: Go has no operation \"Explode\" (it has: Button.Tap)"}},
      {"a Renderer's mesh, in the scene or a template",
       R"(objects:
  - {name: Box, components: [{Renderer: {mesh: box}}]}
templates:
  Ball: {name: Ball, components: [{Renderer: {mesh: shpere}}]}
)",
       {"test.yaml:4:53: Renderer.mesh: no mesh \"shpere\" (there are: box, sphere, cylinder, capsule, plane)"}},
      {"a float variable of the machine on the target",
       R"(objects:
  - {name: Tally, components: [{Machine: {machine: T}}]}
  - {name: Flow, components: [{Machine: {machine: M}}]}
machines:
  T:
    variables: {good: {float: 0}, seen: {int: 0}}
    states: {Idle: }
  M:
    states:
      S:
        actions:
          - SetVariableOn: {gameObject: Tally, variable: good, value: 1}
          - SetVariableOn: {gameObject: Tally, variable: god, value: 1}
          - SetVariableOn: {gameObject: Flow, variable: good, value: 1}
)",
       {"test.yaml:13:58: SetVariableOn.variable: the machine on Tally has no float variable \"god\" (it has: good)",
        "test.yaml:14:57: SetVariableOn.variable: the machine on Flow has no float variable \"good\" (it has: none)"}},
      {"a word of a component",
       R"(objects:
  - {name: Wall, components: [{Collider: {shape: cube}}]}
  - {name: Title, components: [{Label: {text: Hi, align: centre}}]}
  - name: Canvas
    children:
      - {name: Bar, components: [{CanvasAnchor: {edge: bottom}}, {Image: {shape: star}}]}
)",
       {"test.yaml:2:50: Collider.shape: \"cube\" is not one of box, sphere, capsule",
        "test.yaml:3:58: Label.align: \"centre\" is not one of left, center, right",
        "test.yaml:6:82: Image.shape: no shape \"star\" (there are: rect, round, circle, capsule, triangle, frame, "
        "diamond, gear, lock, kick or cross)"}},
  };
  // A mismatch in one row is recorded and the loop goes on, so one run shows the result of each
  // row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Comparing whole vectors also catches an extra error. In the row with the variable, the
    // operation "Anything" must bring no message, because the object is not known at load, while
    // the two bad names after it must bring one each.
    EXPECT_EQ(bdtest::LoadErrors(c.yaml), c.errors);
  }
}

}  // namespace
