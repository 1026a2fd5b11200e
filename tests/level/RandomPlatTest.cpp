/*
 * Builds small level scenes from YAML and checks what the track builder leaves in them: where
 * segments and rows lie, how rows follow one another, when the repaint happens and how far a build
 * gets when content is missing. The helpers write templates and lists as YAML text, and
 * LevelObject hands them to the builder. Constructing LevelScene also starts the scene, so the
 * build is over when the constructor returns. The level, the random seed and the log capture
 * therefore have to be in place before that line. The level is global and outlives a test, so each
 * test sets its own.
 */
#include "level/RandomPlat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/CubeRandomFullObs.h"
#include "level/colorMat.h"
#include "level/LevelScene.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Renderer.h"

namespace game {
namespace {

using testing::LevelObject;
using testing::LevelScene;
using testing::SetLevel;

// Row templates Row0..Row(n-1), each an empty root named after its index.
std::string RowTemplates(int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += "  Row" + std::to_string(i) + ": {}\n";
  return t;
}

// Lists the names in index order: RowList(3) gives [Row0, Row1, Row2]. The number in a row's name
// is thus its index in CubeEmp, which RowOrder depends on.
std::string RowList(int n) {
  std::string l = "[";
  for (int i = 0; i < n; ++i) l += (i ? ", Row" : "Row") + std::to_string(i);
  return l + "]";
}

// The segment template is rotated and scaled on purpose: rows must still sit at local
// (0, 0.5, 13) with scale 1. The final segment's spawner would place a cube and hide the
// segment's child if it ever ran.
std::string SegmentTemplates() {
  return R"(
  Seg:
    rotation: [0, 30, 0]
    scale: [2, 1, 3]
  Final:
    components:
      - CubeRandomFullObs: {numberOfCube: 1, CubeEmp: [Cube]}
    children:
      - {name: FinishMark}
  Cube: {}
)";
}

// The cube-row index each of the placed rows came from, in track order.
std::vector<int> RowOrder(bdtest::SceneTestContext& s) {
  std::vector<int> order;
  for (bd::SceneObject* seg : s.Object("AllLevel").children()) {
    for (bd::SceneObject* row : seg->children()) {
      // A placed copy keeps its template's name, so what follows the three letters is the index:
      // Row2 gives 2. Other children, such as FinishMark, are skipped. A template named plain Row
      // would make std::stoi throw on the empty rest.
      if (row->name().starts_with("Row")) order.push_back(std::stoi(row->name().substr(3)));
    }
  }
  return order;
}

// Level 1 gives 19 segments: 18 with one row each, then the final one without. AllLevel is loaded
// at (5, 2, 7) so that finding it at (0, 0, -45) shows that the builder moved it.
TEST(RandomPlatTest, LevelOneBuildsTheFixedLayout) {
  SetLevel(1);
  bd::Random::Seed(7);
  bd::LogCapture log;
  auto s = LevelScene(LevelObject("[Seg, Final]", RowList(4)) + R"(
  - name: AllLevel
    position: [5, 2, 7]
)",
               SegmentTemplates() + RowTemplates(4));
  ASSERT_TRUE(s.loaded());
  EXPECT_TRUE(log.Contains("LE LEVEL EST : 1"));

  bd::SceneObject& all = s.Object("AllLevel");
  EXPECT_EQ(all.position(), bd::Vec3(0, 0, -45));
  ASSERT_EQ(all.children().size(), 19u);
  for (int i = 0; i < 19; ++i) {
    const bd::SceneObject& seg = *all.children()[i];
    SCOPED_TRACE("segment " + std::to_string(i + 1));
    EXPECT_EQ(seg.name(), i < 18 ? "Seg" : "Final");
    const bd::Vec3 p = seg.position();
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
    // These are world positions, so AllLevel's own z of -45 does not show in them: the first
    // segment lies at 21, the final one at 21 * 19 = 399.
    EXPECT_NEAR(p.z, 21.0f * (i + 1), 1e-3);
    if (i < 18) {
      ASSERT_EQ(seg.children().size(), 1u);
      const bd::SceneObject& row = *seg.children()[0];
      EXPECT_TRUE(row.name().starts_with("Row"));
      EXPECT_NEAR(row.localPosition().x, 0, 1e-4);
      EXPECT_NEAR(row.localPosition().y, 0.5f, 1e-4);
      EXPECT_NEAR(row.localPosition().z, 13, 1e-4);
      EXPECT_EQ(row.localScale(), bd::Vec3::One());
    }
  }
  // The final segment: no row, and its spawner disabled before it could start.
  const bd::SceneObject& final = *all.children()[18];
  EXPECT_EQ(testing::ChildNames(final), std::vector<std::string>{"FinishMark"});
  const auto& spawner = final.Get<CubeRandomFullObs>();
  EXPECT_FALSE(spawner.enabled());
  EXPECT_FALSE(spawner.started());

  const auto& builder = s.Get<RandomPlat>("Level");
  // Space is 21 when nothing has been built and grows by 21 with each segment, so 19 segments
  // leave it at 21 + 19 * 21 = 420.
  EXPECT_EQ(builder.Space, 420);
  EXPECT_EQ(builder.lol, 18);
  EXPECT_EQ(builder.thelevel3, 1);
  EXPECT_EQ(RandomPlat::thelevel2, 1);

  // Steps later, the disabled spawner still has placed nothing and hidden nothing.
  s.Steps(5);
  EXPECT_EQ(final.children().size(), 1u);
  EXPECT_TRUE(final.children()[0]->activeSelf());
}

// The builder picks as if rows 0 and 1 had been placed just before the track. With three
// templates, excluding the last two leaves a single choice: 2 comes first, then 0 because 1 and 2
// are taken, then 1, and so on. The seed must make no difference.
TEST(RandomPlatTest, ThreeRowTemplatesComeInTheOnlyOrderTheRuleAllows) {
  SetLevel(1);
  std::vector<int> expected;
  for (int i = 0; i < 18; ++i) expected.push_back((i % 3 + 2) % 3);  // 2, 0, 1, 2, 0, 1, ...
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    bd::Random::Seed(seed);
    auto s = LevelScene(LevelObject("[Seg, Final]", RowList(3)) + "\n  - name: AllLevel\n",
                 SegmentTemplates() + RowTemplates(3));
    ASSERT_EQ(RowOrder(s), expected) << "seed " << seed;
  }
}

// With four or more templates the pick is a real choice, so the rule is checked on 60 * 18 = 1080
// rows for each template count. Adding the count to the seed keeps any two runs from sharing one.
TEST(RandomPlatTest, NoRowRepeatsEitherOfTheTwoBeforeIt) {
  SetLevel(3);
  for (int templates : {4, 5, 8}) {
    std::vector<int> seen(templates, 0);
    for (uint64_t seed = 1; seed <= 60; ++seed) {
      bd::Random::Seed(seed * 1000 + templates);
      auto s = LevelScene(LevelObject("[Seg, Final]", RowList(templates)) + "\n  - name: AllLevel\n",
                   SegmentTemplates() + RowTemplates(templates));
      const std::vector<int> order = RowOrder(s);
      ASSERT_EQ(order.size(), 18u);
      EXPECT_GE(order[0], 2) << templates << " templates, seed " << seed;
      for (size_t i = 0; i < order.size(); ++i) {
        ++seen[order[i]];
        // The index is unsigned, so without these guards i - 1 and i - 2 would wrap around at the
        // start of the track.
        if (i >= 1) {
          EXPECT_NE(order[i], order[i - 1]) << "row " << i << ", seed " << seed;
        }
        if (i >= 2) {
          EXPECT_NE(order[i], order[i - 2]) << "row " << i << ", seed " << seed;
        }
      }
    }
    // Every template is used, 0 and 1 included (only the first pick avoids them).
    for (int t = 0; t < templates; ++t) EXPECT_GT(seen[t], 0) << "template " << t << " of " << templates;
  }
}

// CubeEmp names one template four times. The row rule goes by index, not by name, so the build
// still finds a valid pick each time and every row has the same content to count. A generated ball
// that keeps its own (1, 2, 3) shows that it was created after the repaint.
TEST(RandomPlatTest, TheRepaintComesAfterEveryRowIsPlacedAndBeforeAnyRowFillsItself) {
  SetLevel(1);
  bd::Random::Seed(3);
  // Each row holds a "bille" child of its own and, once its spawner runs, a generated "bille"
  // cube; only the first exists when the builder repaints.
  auto s = LevelScene(LevelObject("[Seg, Final]", "[Row, Row, Row, Row]") + R"(
  - name: AllLevel
  - {name: Asleep, tag: bille, active: false, components: [{Renderer: }]}
)",
               R"(
  Seg:
    children:
      - {name: Edge, tag: stickcolor, components: [{Renderer: }]}
  Final:
    components:
      - CubeRandomFullObs:
  Row:
    components:
      - CubeRandomObstacl1: {numberOfCube: 1, CubeEmp: [Ball, Ball]}
    children:
      - {name: Fixed, tag: bille, components: [{Renderer: }]}
  Ball:
    tag: bille
    components:
      - Renderer: {color: [1, 2, 3, 255]}
)");
  const colorMat& scheme = s.Get<colorMat>("Level");
  // Objects tagged stickcolor get the main colour mixed with a tenth of black: a channel of 0.5
  // becomes 0.45.
  const bd::Rgba darkened = bd::Rgba::Lerp(scheme.color, bd::Rgba::Black(), 0.1f);
  int fixed = 0, generated = 0, edges = 0;
  for (bd::SceneObject* o : s.scene().FindAllWithTag("bille")) {
    const bd::Rgba c = o->Get<bd::Renderer>().sharedMaterial().color();
    if (o->name() == "Fixed") {
      ++fixed;
      EXPECT_EQ(c, scheme.color);
    } else {
      // Whatever is not named Fixed should be a copy of Ball. Asleep carries the same tag and
      // would land here if the search returned inactive objects, failing the colour check and
      // pushing the count past 18.
      ++generated;
      EXPECT_EQ(c.ToBytes(), (bd::Rgba8{1, 2, 3, 255}));
    }
  }
  for (bd::SceneObject* o : s.scene().FindAllWithTag("stickcolor")) {
    ++edges;
    EXPECT_EQ(o->Get<bd::Renderer>().sharedMaterial().color(), darkened);
  }
  // One of each per ordinary segment. The final segment has neither an Edge nor a row, so a count
  // of 19 would mean that it had been given one.
  EXPECT_EQ(fixed, 18);
  EXPECT_EQ(generated, 18);
  EXPECT_EQ(edges, 18);
  // Inactive objects are not found, so not painted.
  EXPECT_EQ(s.Get<bd::Renderer>("Asleep").sharedMaterial().color(), bd::Rgba::White());
}

// The level is still logged and the colours are still drawn, but the builder stops before it moves
// or fills AllLevel. The position from the YAML and the starting value of Space therefore have to
// survive.
TEST(RandomPlatTest, ALevelBelowOneBuildsNothingButTheDebugLine) {
  for (int level : {0, -4}) {
    SetLevel(level);
    bd::LogCapture log;
    auto s = LevelScene(LevelObject("[Seg, Final]", RowList(3)) + "\n  - name: AllLevel\n    position: [1, 2, 3]\n",
                 SegmentTemplates() + RowTemplates(3));
    const std::string line = "LE LEVEL EST : " + std::to_string(level);
    EXPECT_TRUE(log.Contains(line));
    EXPECT_TRUE(s.Object("AllLevel").children().empty());
    EXPECT_EQ(s.Object("AllLevel").position(), bd::Vec3(1, 2, 3));
    EXPECT_EQ(s.Get<RandomPlat>("Level").Space, 21);
    // The scheme was drawn all the same.
    EXPECT_EQ(s.scene().settings().fogColor, colorMat::kSky);
    EXPECT_FALSE(s.Object("Mult").activeSelf());
    // A level below one is a regular outcome and not a failure, so no error line may appear.
    for (const std::string& l : log.lines()) EXPECT_FALSE(l.starts_with("error")) << l;
  }
}

// What stays in the scene when the content is short of something the builder needs.
TEST(RandomPlatTest, MissingContentStopsTheBuildAndKeepsWhatWasPlaced) {
  // The counts show how far each build gets. When the final segment can't be completed, the 18
  // ordinary segments and their rows are already in place and stay. With two row templates,
  // excluding the last two leaves nothing to pick, so rows are left out while all 19 segments are
  // still built.
  struct Case {
    const char* what;
    std::string spawnObjects, cubeEmp, allLevel, templates;
    size_t segments;  // placed under AllLevel
    size_t rows;
    const char* logLine;  // a line the build must log (prefix)
  };
  const std::string segs = SegmentTemplates() + RowTemplates(3);
  const Case cases[] = {
      {"no AllLevel", "[Seg, Final]", RowList(3), "", segs, 0, 0,
       "error in RandomPlat.Started: missing reference AllLevel"},
      {"one segment template", "[Seg]", RowList(3), "AllLevel", segs, 18, 18,
       "error in RandomPlat.Started: index out of range SpawnObjects[1] of 1"},
      {"no segment template", "[]", RowList(3), "AllLevel", segs, 0, 0,
       "error in RandomPlat.Started: index out of range SpawnObjects[0] of 0"},
      {"final segment without its spawner", "[Seg, Seg]", RowList(3), "AllLevel", segs, 18, 18,
       "error in RandomPlat.Started: missing reference CubeRandomFullObs on Seg"},
      {"two row templates", "[Seg, Final]", RowList(2), "AllLevel", segs, 19, 0,
       "RandomPlat on Level: CubeEmp holds 2 cube-row template(s)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLevel(1);
    bd::Random::Seed(11);
    bd::LogCapture log;
    auto s = LevelScene(LevelObject(c.spawnObjects, c.cubeEmp, c.allLevel) + "\n  - name: AllLevel\n", c.templates);
    // Short lists and missing references are not load errors; they come up when the builder
    // starts.
    ASSERT_TRUE(s.loaded());
    EXPECT_TRUE(log.ContainsPrefix(c.logLine));
    const bd::SceneObject& all = s.Object("AllLevel");
    EXPECT_EQ(all.children().size(), c.segments);
    size_t rows = 0;
    // Final is left out of the sum because its FinishMark child would count as a row, giving 1
    // instead of 0 in the case with two row templates.
    for (const bd::SceneObject* seg : all.children()) rows += seg->name() == "Seg" ? seg->children().size() : 0;
    EXPECT_EQ(rows, c.rows);
  }
}

// The builder looks for the colour scheme on its own object before it places anything, so the
// track stays empty although the templates and AllLevel are all there.
TEST(RandomPlatTest, WithoutAColourSchemeNothingIsBuilt) {
  SetLevel(1);
  bd::LogCapture log;
  auto s = LevelScene(R"(
  - name: Level
    components:
      - RandomPlat: {SpawnObjects: [Seg, Final], CubeEmp: [Row0, Row1, Row2], AllLevel: AllLevel}
  - name: AllLevel
)",
               SegmentTemplates() + RowTemplates(3));
  EXPECT_TRUE(log.Contains("error in RandomPlat.Started: missing reference colorMat on Level"));
  EXPECT_TRUE(s.Object("AllLevel").children().empty());
}

}  // namespace
}  // namespace game
