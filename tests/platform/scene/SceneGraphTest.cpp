/*
 * Checks how a loaded scene answers searches by tag, name and path, and how copying, reparenting
 * and deactivating objects change positions and results. The fixture registers Recorder first,
 * then each test loads its own YAML and acts on the scene directly, without running frames.
 * Recorder serves here as a component with an object reference and a live state, and its hook log
 * is not read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/scene/EngineFixture.h"
#include "platform/scene/Recorder.h"

namespace bd::test {
namespace {

using ::testing::ElementsAre;

// Turns found objects into names, so that a failed order check prints something readable.
std::vector<std::string> Names(const std::vector<SceneObject*>& objects) {
  std::vector<std::string> names;
  for (const SceneObject* o : objects) names.push_back(o->name());
  return names;
}

// Compares each axis within 1e-4, since rotation and scaling leave small float errors.
void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class SceneGraphTest : public ::testing::Test {
 protected:
  // Registration has to come before Load, because the loader needs the class to accept Recorder in
  // the YAML.
  void SetUp() override { fx.registry.classes.Add(Recorder::Info()); }
  EngineFixture fx;
};

TEST_F(SceneGraphTest, TagSearchFollowsTheOrderOfAcquiringTheTagAndSkipsInactiveObjects) {
  Scene& scene = fx.Load(R"(
objects:
  - {name: A, tag: Cube}
  - {name: B, tag: Cube}
  - {name: C}
  - {name: Off, active: false, children: [{name: Hidden, tag: Cube}]}
)");
  EXPECT_THAT(Names(scene.FindAllWithTag("Cube")), ElementsAre("A", "B"));
  // C gains the tag after the load, so it goes behind B. A loses the tag and takes it again, which
  // moves it from first place to last.
  fx.Object("C").SetTag("Cube");
  fx.Object("A").SetTag("Other");
  fx.Object("A").SetTag("Cube");
  EXPECT_THAT(Names(scene.FindAllWithTag("Cube")), ElementsAre("B", "C", "A"));
  fx.Object("Off").SetActive(true);
  // Hidden took the tag at load, before the retags above.
  EXPECT_THAT(Names(scene.FindAllWithTag("Cube")), ElementsAre("B", "Hidden", "C", "A"));
  EXPECT_EQ(scene.FindWithTag("Cube")->name(), "B");
  EXPECT_EQ(scene.FindWithTag("Nothing"), nullptr);
}

TEST_F(SceneGraphTest, NameAndPathSearch) {
  Scene& scene = fx.Load(R"(
objects:
  - {name: Shop, children: [{name: BOX, active: false}]}
  - {name: Runner, children: [{name: BOX}]}
)");
  // Shop/BOX comes first in scene order but is inactive, so with false the search goes on to
  // Runner/BOX.
  EXPECT_EQ(scene.FindPath("BOX", false)->parent()->name(), "Runner") << "skips inactive objects";
  EXPECT_EQ(scene.FindPath("BOX", true)->parent()->name(), "Shop") << "first in scene order";
  EXPECT_EQ(scene.FindPath("Runner/BOX", true)->parent()->name(), "Runner");
  EXPECT_EQ(scene.FindPath(*ObjectPath::Parse("Runner/BOX"), true)->parent()->name(), "Runner");
  EXPECT_EQ(scene.FindPath("Shop/BOX", false), nullptr);
  EXPECT_EQ(scene.FindPath("Nobody/BOX", true), nullptr);
  EXPECT_EQ(scene.FindPath("Runner/BOX/", true), nullptr) << "not a path";
  EXPECT_EQ(scene.FindPath("Runner//BOX", true), nullptr) << "not a path";
}

TEST_F(SceneGraphTest, TemplateCopiesPointToTheirOwnPartsAndToSceneObjects) {
  Scene& scene = fx.Load(R"(
templates:
  Row:
    position: [1, 2, 3]
    components: [Recorder: {target: Row/Cube}]
    children:
      - {name: Cube, position: [0, 0, 1], components: [Recorder: {target: Hub}]}
objects:
  - {name: Hub}
  - {name: Segment, position: [0, 0, 100]}
)");
  SceneObject& first = scene.Instantiate(scene.FindTemplate("Row"));
  SceneObject& second = scene.Instantiate(scene.FindTemplate("Row"), &fx.Object("Segment"));
  // Row/Cube in the template resolves to the Cube inside each copy, while Hub, which is not part
  // of the template, resolves to the scene's object.
  EXPECT_EQ(first.Get<Recorder>().target.Get(), first.children()[0]);
  EXPECT_EQ(second.Get<Recorder>().target.Get(), second.children()[0]);
  EXPECT_EQ(second.children()[0]->Get<Recorder>().target.Get(), &fx.Object("Hub"));
  // Without a parent the template's position is also the world position. Under Segment at z 100 it
  // becomes 100 + 3 = 103, and the child's own 1 makes 104.
  ExpectNear(first.position(), {1, 2, 3});
  ExpectNear(second.position(), {1, 2, 103});  // under a parent the template pose is local
  ExpectNear(second.children()[0]->position(), {1, 2, 104});
  EXPECT_THROW(scene.Instantiate(TemplateRef{}), PlatformError);
}

TEST_F(SceneGraphTest, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
  Scene& scene = fx.Load(R"(
objects:
  - {name: Parent, position: [0, 0, 10], rotation: [0, 90, 0], scale: [2, 2, 2]}
  - {name: A, position: [1, 0, 0]}
  - {name: B, position: [1, 0, 0]}
)");
  SceneObject& parent = fx.Object("Parent");
  SceneObject& a = fx.Object("A");
  SceneObject& b = fx.Object("B");
  // With true the world pose is kept: A stays at (1, 0, 0) with scale 1, although its parent is
  // scaled by 2.
  a.SetParent(&parent, true);
  ExpectNear(a.position(), {1, 0, 0});
  ExpectNear(a.lossyScale(), {1, 1, 1});
  // With false the local values are kept and the world pose changes. The offset of 2 along -z from
  // the parent at z 10 gives 8.
  b.SetParent(&parent, false);
  // Local (1, 0, 0), scaled by 2 and turned 90 degrees about y, lands at -z.
  ExpectNear(b.position(), {0, 0, 8});
  a.SetPosition({5, 5, 5});
  ExpectNear(a.position(), {5, 5, 5});
  // A and B are now children, so Parent is the single root; detaching A makes two.
  EXPECT_EQ(scene.roots().size(), 1u);
  // The second argument defaults to keeping the world pose, so A stays at (5, 5, 5).
  a.SetParent(nullptr);
  ExpectNear(a.position(), {5, 5, 5});
  EXPECT_EQ(scene.roots().size(), 2u);
}

TEST_F(SceneGraphTest, DeactivatingAParentHidesTheSubtreeFromSearches) {
  Scene& scene = fx.Load(R"(
objects:
  - {name: Row, children: [{name: Cube, tag: PickUp, components: [Recorder: ]}]}
)");
  // Only the parent's own flag changes. Cube keeps activeSelf true but is inactive in the
  // hierarchy, so its component stops being live, and it returns to searches once Row is active
  // again.
  fx.Object("Row").SetActive(false);
  EXPECT_TRUE(scene.FindAllWithTag("PickUp").empty());
  EXPECT_FALSE(fx.Object("Cube").ActiveInHierarchy());
  EXPECT_TRUE(fx.Object("Cube").activeSelf());
  EXPECT_FALSE(fx.Object("Cube").Get<Recorder>().IsLive());
  fx.Object("Row").SetActive(true);
  EXPECT_EQ(scene.FindAllWithTag("PickUp").size(), 1u);
}

}  // namespace
}  // namespace bd::test
