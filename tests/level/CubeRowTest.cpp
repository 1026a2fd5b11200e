/*
 * Builds level scenes with a row object at z = 200 that carries one spawner, then checks which
 * cubes the spawner places and when the row's children are shown. Row and WakingRow write the
 * YAML, LevelScene turns it into a started scene, and the tests read the row's children and the
 * log. Cubes are placed during the start, so the level and the random seed, both shared by the
 * whole program, have to be set before LevelScene is called. Hiding and waking happen later, in
 * the physics steps, and depend on the runner's distance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "level/CubeRandomFull.h"
#include "level/CubeRandomFullObs.h"
#include "level/CubeRandomObstacl1.h"
#include "level/CubeRandomObstacl2.h"
#include "level/LevelScene.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace game {
namespace {

using testing::LevelScene;

// Cube templates C0..C5, told apart by name.
const char* kCubes = R"(
  C0: {}
  C1: {}
  C2: {}
  C3: {}
  C4: {}
  C5: {}
)";

// Text for one entry of the objects list, so several results can be joined with +. `extra` follows
// the component's closing brace directly and must bring its own newline and indentation.
std::string Row(const std::string& spawner, const std::string& fields, const std::string& extra = "",
                const std::string& name = "Row") {
  return R"(
  - name: )" + name + R"(
    position: [0, 0, 200]
    components:
      - )" + spawner + ": {" + fields + "}" + extra + "\n";
}

// Takes the digit after the C, so "C4" gives 4. It relies on placed cubes keeping their template's
// name and on indices of one digit.
int TemplateOf(const bd::SceneObject& cube) { return cube.name()[1] - '0'; }

// One spawner setup and what it may generate. `z` needs one set for each placed cube, because the
// test indexes it by the cube's place in the row.
struct Generation {
  const char* what;
  std::string row;
  // Can be less than numberOfCube, as a slot may stay a gap.
  size_t cubes;
  // Allowed whole-number z values per placed cube, in placing order.
  std::vector<std::set<int>> z;
  // May be null only where no cube is placed: calling an empty std::function throws.
  std::function<bool(int templ, float x)> xFits;
  std::set<int> templatesUsed;  // over every seed together
  // Checks across one row's cubes (template indices in order).
  std::function<bool(const std::vector<int>&)> rowFits = [](const std::vector<int>&) { return true; };
};

// Two narrow side lanes around -1.8 and 1.8 and a wider centre one: 1.75 fits, 1.0 lies between
// lanes.
bool InLane(float x) {
  return (x >= -1.9f && x <= -1.7f) || (x >= 1.7f && x <= 1.9f) || (x >= -0.5f && x <= 0.5f);
}

// Needs at least three entries and ignores later ones, which is why the four-slot case can use it
// too.
bool ThreeApart(const std::vector<int>& t) {
  return t[0] != t[1] && t[1] != t[2] && t[0] != t[2];
}

// Builds each case with 50 seeds. Position and order are checked for every row, while the set of
// templates used is compared once over all the seeds.
TEST(CubeRowTest, EachMemberGeneratesByItsTable) {
  // Left open after numberOfCube so that a case can append its count.
  const std::string six = "CubeEmp: [C0, C1, C2, C3, C4, C5], numberOfCube: ";
  const std::string four = "CubeEmp: [C0, C1, C2, C3], numberOfCube: ";
  // The z values are relative to the row. Slots past a spawner's own table land at z = 0: with 5
  // slots CubeRandomObstacl1 skips slot 1 and puts its last two cubes there.
  const Generation cases[] = {
      {"CubeRandomFull: nothing", Row("CubeRandomFull", six + "3"), 0, {}, nullptr, {}},
      // Slot 1 is a gap; the last template is never drawn; template 4 sits on the centre line.
      {"CubeRandomObstacl1, 3 slots", Row("CubeRandomObstacl1", six + "3"), 2, {{9, 10, 11}, {57, 58, 59}},
       [](int t, float x) { return t == 4 ? x == 0 : InLane(x) || x == 0; }, {0, 1, 2, 3, 4}},
      {"CubeRandomObstacl1, 5 slots", Row("CubeRandomObstacl1", six + "5"), 4,
       {{9, 10, 11}, {57, 58, 59}, {0}, {0}}, [](int, float x) { return InLane(x) || x == 0; },
       {0, 1, 2, 3, 4}},
      // Centre line, except template 5 anywhere across; every template drawn.
      {"CubeRandomFullObs, 3 slots", Row("CubeRandomFullObs", six + "3"), 3, {{7}, {50}, {0}},
       [](int t, float x) { return t == 5 ? x >= -1.95f && x <= 2.19f : x == 0; }, {0, 1, 2, 3, 4, 5}},
      // Templates 1..3 only, all three in three slots; a fourth slot repeats the second.
      {"CubeRandomObstacl2, 3 slots", Row("CubeRandomObstacl2", four + "3"), 3,
       {{9, 10, 11}, {31, 32, 33}, {54, 55, 56}}, [](int, float x) { return x == 1.8f; }, {1, 2, 3},
       ThreeApart},
      {"CubeRandomObstacl2, 4 slots", Row("CubeRandomObstacl2", four + "4"), 4,
       {{9, 10, 11}, {31, 32, 33}, {54, 55, 56}, {0}}, [](int, float x) { return x == 1.8f; }, {1, 2, 3},
       [](const std::vector<int>& t) { return ThreeApart(t) && t[3] == t[1]; }},
      {"CubeRandomObstacl3, 3 slots", Row("CubeRandomObstacl3", four + "3"), 3,
       {{9, 10, 11}, {31, 32, 33}, {54, 55, 56}}, [](int, float x) { return x == 0; }, {1, 2, 3}, ThreeApart},
  };
  // Level 1, because at level 0 CubeRandomFullObs generates nothing.
  levelPlayer::thelevel = 1;
  for (const Generation& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<int> used;
    for (uint64_t seed = 1; seed <= 50; ++seed) {
      bd::Random::Seed(seed);
      auto s = LevelScene(c.row, kCubes);
      const auto& cubes = s.Object("Row").children();
      // Stops on a wrong count, since the loop below uses the cube's index to read c.z.
      ASSERT_EQ(cubes.size(), c.cubes) << "seed " << seed;
      std::vector<int> templates;
      for (size_t i = 0; i < cubes.size(); ++i) {
        const bd::Vec3 p = cubes[i]->localPosition();
        const int t = TemplateOf(*cubes[i]);
        templates.push_back(t);
        used.insert(t);
        EXPECT_EQ(p.y, 0.5f);
        // Checked before the cast to int in the next check, which would cut 9.7 down to an allowed
        // 9.
        EXPECT_EQ(p.z, std::trunc(p.z));
        EXPECT_TRUE(c.z[i].count(int(p.z))) << "cube " << i << " at z " << p.z << ", seed " << seed;
        EXPECT_TRUE(c.xFits(t, p.x)) << "cube " << i << " (C" << t << ") at x " << p.x << ", seed " << seed;
      }
      EXPECT_TRUE(c.rowFits(templates)) << "seed " << seed << ": " << ::testing::PrintToString(templates);
    }
    // Equality works both ways: a template that never turns up fails as much as one that should
    // not be drawn.
    EXPECT_EQ(used, c.templatesUsed);
  }
}

// The picks remembered for one generation must be cleared at its end; otherwise a second set of
// three could not draw three different templates again.
TEST(CubeRowTest, PickedRowsStartTheirPicksAfreshForEachGeneration) {
  bd::Random::Seed(12);
  auto s = LevelScene(Row("CubeRandomObstacl2", "CubeEmp: [C0, C1, C2, C3], numberOfCube: 3"), kCubes);
  auto& row = s.Get<CubeRandomObstacl2>("Row");
  EXPECT_EQ(row.lastNumber1, 0);
  EXPECT_EQ(row.lastNumber2, 0);
  s.Object("Row").Send("ExampleCoroutine");
  s.engine().RunFrames(60);
  const auto& cubes = s.Object("Row").children();
  // New cubes go behind the old ones, so entries 3 to 5 are the second set.
  ASSERT_EQ(cubes.size(), 6u);
  EXPECT_TRUE(ThreeApart({TemplateOf(*cubes[3]), TemplateOf(*cubes[4]), TemplateOf(*cubes[5])}));
}

TEST(CubeRowTest, ExampleCoroutineGeneratesOnceMoreAfterOneSecond) {
  levelPlayer::thelevel = 2;
  bd::Random::Seed(5);
  auto s = LevelScene(Row("CubeRandomObstacl1", "CubeEmp: [C0, C1, C2], numberOfCube: 3") +
                   Row("CubeRandomFull", "", "", "FullRow"),
               kCubes);
  bd::SceneObject& row = s.Object("Row");
  // Three slots less the gap at slot 1.
  ASSERT_EQ(row.children().size(), 2u);
  EXPECT_TRUE(row.Send("ExampleCoroutine"));
  EXPECT_TRUE(s.Object("FullRow").Send("ExampleCoroutine"));
  // Changed while both coroutines wait. The spawner must still show level 2 after 59 frames and
  // take 7 on the 60th, so the level is read after the wait and not when the message is sent.
  levelPlayer::thelevel = 7;
  s.engine().RunFrames(59);
  EXPECT_EQ(row.children().size(), 2u);
  EXPECT_EQ(CubeRandomFull::thelevel2, 2);
  s.engine().RunFrames(1);
  // A second set beside the first; the hand-laid row only takes the level again.
  EXPECT_EQ(row.children().size(), 4u);
  EXPECT_EQ(CubeRandomFull::thelevel2, 7);
  EXPECT_TRUE(s.Object("FullRow").children().empty());
}

// A row at z = 200 with a pickup and a floor plane of its own.
std::string WakingRow(const std::string& spawner, const std::string& fields = "") {
  // The children key has the indentation of components, so Cube and Plane belong to the row object
  // itself.
  return Row(spawner, fields, R"(
    children:
      - {name: Cube, tag: PickUp}
      - {name: Plane, tag: colorplane})");
}

// Reads the flag by its field name, so one helper serves spawners of different classes. The
// spawner must be the row's first component and the field must hold a bool, or std::get throws.
bool Waiting(bd::SceneObject& row) {
  const bd::Value v = row.components()[0]->Class().FindField("StartosCaRace")->get(*row.components()[0]);
  return std::get<bool>(v);
}

// While a row waits, each step hides its pickup but leaves the plane alone. Coming within the
// distance shows both, and the row never goes back to waiting.
TEST(CubeRowTest, RowsWakeAtTheirDistanceAndStayAwake) {
  struct Case {
    const char* spawner;
    float distance;
  };
  levelPlayer::thelevel = 1;
  for (const Case& c : {Case{"CubeRandomFull", 60}, Case{"CubeRandomFullObs", 70}, Case{"CubeRandomObstacl1", 80}}) {
    SCOPED_TRACE(c.spawner);
    auto s = LevelScene(WakingRow(c.spawner));
    bd::SceneObject& runner = s.Object("Runner");
    bd::SceneObject& row = s.Object("Row");
    bd::SceneObject& cube = s.Object("Row/Cube");
    bd::SceneObject& plane = s.Object("Row/Plane");

    // Just out of range: for a distance of 60 the runner stands at 139.99 and the row at 200.
    runner.SetPosition({0, 0, 200 - c.distance - 0.01f});
    s.Steps(2);
    EXPECT_FALSE(cube.activeSelf());
    EXPECT_TRUE(plane.activeSelf());
    EXPECT_TRUE(Waiting(row));
    // Whatever switches a child on while the row waits, the next step hides it again; a plane
    // switched off by someone else is left alone.
    cube.SetActive(true);
    plane.SetActive(false);
    s.Steps(1);
    EXPECT_FALSE(cube.activeSelf());
    EXPECT_FALSE(plane.activeSelf());

    // Exactly at the distance, which already counts as in range.
    runner.SetPosition({0, 0, 200 - c.distance});
    s.Steps(1);
    EXPECT_TRUE(cube.activeSelf());
    // Waking switches on the plane as well, although it was switched off from outside.
    EXPECT_TRUE(plane.activeSelf());
    EXPECT_FALSE(Waiting(row));

    // 200 away again, far beyond each case's distance, yet the cube stays visible.
    runner.SetPosition({0, 0, 0});
    s.Steps(3);
    EXPECT_TRUE(cube.activeSelf());
  }
}

TEST(CubeRowTest, SomeRowsNeverHide) {
  struct Case {
    const char* what;
    std::string row;
    float runnerZ;
  };
  levelPlayer::thelevel = 1;
  // The runner at 121 is 79 from the row, inside CubeRandomObstacl1's 80, so that row wakes in its
  // first step and its cube is never seen hidden.
  const Case cases[] = {
      {"CubeRandomObstacl2", WakingRow("CubeRandomObstacl2", "CubeEmp: [C0, C1, C2, C3]"), 0},
      {"CubeRandomObstacl3", WakingRow("CubeRandomObstacl3", "CubeEmp: [C0, C1, C2, C3]"), 0},
      {"in range at its first step", WakingRow("CubeRandomObstacl1"), 121},
      {"disabled before its start", WakingRow("CubeRandomFullObs", "numberOfCube: 2, CubeEmp: [C0], enabled: false"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = LevelScene(c.row, kCubes);
    s.Object("Runner").SetPosition({0, 0, c.runnerZ});
    // Checked after each step, so a cube hidden for just one step would be noticed.
    for (int i = 0; i < 4; ++i) {
      s.Steps(1);
      ASSERT_TRUE(s.Object("Row/Cube").activeSelf()) << "step " << i;
    }
  }
  // The disabled spawner placed nothing either.
  auto s = LevelScene(cases[3].row, kCubes);
  // Only the Cube and Plane written in the scene; two generated cubes would make it 4.
  EXPECT_EQ(s.Object("Row").children().size(), 2u);
}

// Generation depends on the level, hiding does not: the two written children stay alone, and the
// first step still hides the pickup.
TEST(CubeRowTest, BelowLevelOneTheObstacleRowGeneratesNothingButStillHides) {
  levelPlayer::thelevel = 0;
  auto s = LevelScene(WakingRow("CubeRandomFullObs", "numberOfCube: 2, CubeEmp: [C0, C1]"), kCubes);
  EXPECT_EQ(s.Object("Row").children().size(), 2u);
  EXPECT_EQ(CubeRandomFullObs::thelevel2, 0);
  s.Steps(1);
  EXPECT_FALSE(s.Object("Row/Cube").activeSelf());
}

TEST(CubeRowTest, FaultsStopGenerationAndLeaveTheRowAsItIs) {
  struct Case {
    const char* what;
    std::string row;
    // Whether the level scene gets a runner at all.
    bool runner;
    size_t cubes;
    const char* logLine;
  };
  const Case cases[] = {
      {"no templates", Row("CubeRandomObstacl1", "numberOfCube: 1"), true, 0,
       "error in CubeRandomObstacl1.Started: index out of range CubeEmp[0] of 0"},
      {"no runner", WakingRow("CubeRandomObstacl1"), false, 2,
       "error in CubeRandomObstacl1.PhysicsStep: missing reference Stickman"},
  };
  levelPlayer::thelevel = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bd::Random::Seed(3);
    // Must exist before the scene is built, because an error in Started is logged while LevelScene
    // runs.
    bd::LogCapture log;
    auto s = LevelScene(c.row, kCubes, c.runner);
    s.Steps(3);
    EXPECT_TRUE(log.ContainsPrefix(c.logLine));
    const auto& children = s.Object("Row").children();
    EXPECT_EQ(children.size(), c.cubes);
    // In the case without a runner the step fails before hiding anything, so both written children
    // stay visible.
    for (const bd::SceneObject* child : children) EXPECT_TRUE(child->activeSelf());
  }
}

TEST(CubeRowTest, APickedRowShortOfTemplatesKeepsTheCubesBeforeTheFault) {
  // Pick 2 asks for entry 3 of three; the picks before it were placed.
  size_t placed = 0;
  // The order of picks varies with the seed: if 3 comes first nothing is placed, if it comes last
  // two cubes are.
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    bd::Random::Seed(seed);
    bd::LogCapture log;
    auto s = LevelScene(Row("CubeRandomObstacl3", "CubeEmp: [C0, C1, C2], numberOfCube: 3"), kCubes);
    EXPECT_TRUE(log.Contains("error in CubeRandomObstacl3.Started: index out of range CubeEmp[3] of 3"));
    const auto& cubes = s.Object("Row").children();
    EXPECT_LT(cubes.size(), 3u);
    // C0 never appears, since the picks run from 1 to 3.
    for (const bd::SceneObject* c : cubes) EXPECT_TRUE(c->name() == "C1" || c->name() == "C2");
    placed += cubes.size();
  }
  // Without this the test would also pass if a fault always left the row empty.
  EXPECT_GT(placed, 0u);
}

}  // namespace
}  // namespace game
