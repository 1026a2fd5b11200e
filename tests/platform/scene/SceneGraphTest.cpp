/*
 * Loads small trees written in YAML and checks how a scene finds, copies, moves and hides their
 * objects. A test loads its scene through the fixture, changes objects by code and then asks the
 * scene again, so an answer kept from before a change would show up. Path search is also held
 * against a plain walk of the tree over hundreds of random edits, and world matrices against ones
 * multiplied out from the local poses. Recorder serves as a component with a reference to resolve
 * and a live state to read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "support/SceneTestContext.h"
#include "platform/scene/Recorder.h"

namespace bd::test {
namespace {

using ::testing::ElementsAre;

// Keeps the order of the search result, since the tag tests compare order as well as content.
std::vector<std::string> Names(const std::vector<SceneObject*>& objects) {
  std::vector<std::string> names;
  for (const SceneObject* o : objects) names.push_back(o->name());
  return names;
}

// Compares each component within 1e-4, because poses that pass through a rotation or a scale pick
// up rounding.
void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class SceneGraphTest : public ::testing::Test {
 protected:
  // Recorder has to be registered here, as the scenes below name it as a component. GoogleTest
  // builds a new fixture for each test, so no scene carries over.
  bdtest::SceneTestContext fx{bdtest::EngineOnly({.extra = {&Recorder::Info()}})};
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
  // C acquires the tag last and goes to the end. A then gives the tag up and takes it back, which
  // puts it behind C although it stands first in the scene: B, C, A.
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
  // A bare name matches at any depth. Shop's BOX comes first in scene order but is inactive
  // itself, so leaving inactive objects out gives Runner's.
  EXPECT_EQ(scene.FindPath("BOX", false)->parent()->name(), "Runner") << "skips inactive objects";
  EXPECT_EQ(scene.FindPath("BOX", true)->parent()->name(), "Shop") << "first in scene order";
  EXPECT_EQ(scene.FindPath("Runner/BOX", true)->parent()->name(), "Runner");
  // A path parsed beforehand must find the same object as its text does.
  EXPECT_EQ(scene.FindPath(*ObjectPath::Parse("Runner/BOX"), true)->parent()->name(), "Runner");
  EXPECT_EQ(scene.FindPath("Shop/BOX", false), nullptr);
  EXPECT_EQ(scene.FindPath("Nobody/BOX", true), nullptr);
  EXPECT_EQ(scene.FindPath("Runner/BOX/", true), nullptr) << "not a path";
  EXPECT_EQ(scene.FindPath("Runner//BOX", true), nullptr) << "not a path";
}

// The first object in scene order whose names from the root down end with `path`, found the
// slow, obvious way: the whole tree walked and every object's full path compared.
SceneObject* WalkedFind(const std::vector<SceneObject*>& level, const std::string& path, bool includeInactive) {
  // An object is tested before its children, which gives scene order. An inactive object is passed
  // over with its whole subtree, so an active child of it is not found either. The slash in front
  // of the path makes the match begin at a whole name: "A/B" matches "C/A/B", but would not match
  // "CA/B".
  for (SceneObject* o : level) {
    if (!includeInactive && !o->activeSelf()) continue;
    const std::string full = o->Path();
    if (full == path || (full.size() > path.size() && full.ends_with("/" + path))) return o;
    if (SceneObject* f = WalkedFind(o->children(), path, includeInactive)) return f;
  }
  return nullptr;
}

TEST_F(SceneGraphTest, PathSearchFindsWhatAWalkOfTheSceneFindsAfterEveryKindOfChange) {
  // Few names, so most paths match many objects (past twenty for a single name), in every
  // nesting; the tree is then changed in every way that moves an object in scene order or
  // changes what a path names.
  Scene& scene = fx.Load(R"(
templates:
  Row: {name: A, children: [{name: B, children: [{name: A}]}, {name: C}]}
objects:
  - {name: A}
)");
  // A fixed seed repeats the same numbers on every run, so the step printed by a failure can be
  // reached again.
  std::mt19937 rng(5);
  auto pick = [&](size_t n) { return size_t(rng() % n); };
  const std::vector<std::string> names = {"A", "B", "C"};
  // Draws from every object in the tree, inactive ones too, and gives null when the scene is
  // empty. The order in which the stack visits them doesn't matter for a random choice.
  auto any = [&]() -> SceneObject* {
    std::vector<SceneObject*> all;
    for (SceneObject* r : scene.roots()) {
      std::vector<SceneObject*> stack = {r};
      while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        all.push_back(o);
        for (SceneObject* c : o->children()) stack.push_back(c);
      }
    }
    return all.empty() ? nullptr : all[pick(all.size())];
  };
  const std::vector<std::string> paths = {"A", "B", "C", "A/B", "B/A", "A/C", "A/B/A", "C/A", "A/A", "D"};
  for (int step = 0; step < 400; ++step) {
    SceneObject* o = any();
    // Without an object only case 0 can be drawn, as the cases that use o would dereference null.
    // With one, the draw is 0 to 6, and 6 lands in the default, which adds a child to o.
    switch (pick(o ? 7 : 1)) {
      case 0: scene.CreateObject(names[pick(3)], pick(3) ? any() : nullptr); break;
      case 1: scene.Instantiate(scene.FindTemplate("Row"), pick(2) ? any() : nullptr); break;
      case 2: o->SetName(names[pick(3)]); break;
      // One draw in four asks for a root. Otherwise the parent comes from the whole tree, so it
      // can be o itself or one of its own descendants.
      case 3: o->SetParent(pick(4) ? any() : nullptr); break;
      case 4: o->SetActive(!o->activeSelf()); break;
      case 5:
        // Destroying takes a whole subtree, so it waits until there are more than 30 objects, to
        // keep the tree from being cut down early. Ending the frame at once carries the deferred
        // destruction out before the searches below.
        if (scene.objectCount() > 30) {
          scene.Destroy(*o);
          scene.EndOfFrame(0);
        }
        break;
      default: scene.CreateObject(names[pick(3)], o); break;
    }
    // Ten paths, each with and without inactive objects, make 20 comparisons after every edit. No
    // object is ever named D, so that path checks that a miss stays a miss. The assertion ends the
    // test at the first difference, while the step that caused it is still known.
    for (const std::string& path : paths) {
      for (bool inactive : {true, false}) {
        ASSERT_EQ(scene.FindPath(path, inactive), WalkedFind(scene.roots(), path, inactive))
            << "step " << step << ", " << path << (inactive ? " (inactive too)" : "");
      }
    }
  }
  // Guards the test itself: in a tree that stayed small the paths would have few rival matches to
  // tell apart.
  EXPECT_GT(scene.objectCount(), 60u);
}

TEST_F(SceneGraphTest, ACopysReferencesFindItsOwnPartsBeforeEarlierObjectsOfTheSameName) {
  Scene& scene = fx.Load(R"(
templates:
  Row:
    components: [Recorder: {target: Cube}]
    children: [{name: Cube}, {name: Cube}]
objects:
  - {name: Cube}
  - {name: Other, components: [Recorder: {target: Cube}]}
)");
  // Outside a template copy the name is looked up in the scene, where the root Cube comes first.
  EXPECT_EQ(fx.Object("Other").Get<Recorder>().target.Get(), scene.roots()[0]);
  SceneObject& copy = scene.Instantiate(scene.FindTemplate("Row"), &fx.Object("Other"));
  EXPECT_EQ(copy.Get<Recorder>().target.Get(), copy.children()[0]) << "the copy's first Cube";
  fx.Object("Other").SetParent(nullptr);
  // With its first Cube renamed, the copy has one child left that matches Row/Cube, so the search
  // must notice the new name and move on to the second.
  copy.children()[0]->SetName("Crate");
  EXPECT_EQ(scene.FindPath("Row/Cube", true), copy.children()[1]);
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
  // Both copies hold the same path, Row/Cube, yet each resolves it to its own child. Hub is no
  // part of the template, so the copied Cube finds it in the scene.
  EXPECT_EQ(first.Get<Recorder>().target.Get(), first.children()[0]);
  EXPECT_EQ(second.Get<Recorder>().target.Get(), second.children()[0]);
  EXPECT_EQ(second.children()[0]->Get<Recorder>().target.Get(), &fx.Object("Hub"));
  ExpectNear(first.position(), {1, 2, 3});
  ExpectNear(second.position(), {1, 2, 103});  // under a parent the template pose is local
  ExpectNear(second.children()[0]->position(), {1, 2, 104});
  // An empty template reference is an error for the caller, not a silent null.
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
  // Passing true keeps the world pose: A stays at (1, 0, 0) with a world scale of 1, although its
  // new parent is moved, turned and doubled in size.
  a.SetParent(&parent, true);
  ExpectNear(a.position(), {1, 0, 0});
  ExpectNear(a.lossyScale(), {1, 1, 1});
  // Passing false keeps the local numbers instead, so the parent's pose now applies to B and moves
  // it.
  b.SetParent(&parent, false);
  // Local (1, 0, 0), scaled by 2 and turned 90 degrees about y, lands at -z.
  ExpectNear(b.position(), {0, 0, 8});
  a.SetPosition({5, 5, 5});
  ExpectNear(a.position(), {5, 5, 5});
  // A and B have both left the list of roots, which leaves Parent alone. Detaching A puts it back,
  // and without a second argument its world position is kept.
  EXPECT_EQ(scene.roots().size(), 1u);
  a.SetParent(nullptr);
  ExpectNear(a.position(), {5, 5, 5});
  EXPECT_EQ(scene.roots().size(), 2u);
}

TEST_F(SceneGraphTest, WorldMatricesFollowEveryChangeOfAnyPoseInTheChainToTheBit) {
  fx.Load(R"(
objects:
  - name: Base
    position: [0, 0, 10]
    children:
      - name: Middle
        position: [0, 0.25, 0]
        children: [{name: Top, position: [0, 0.25, 0], rotation: [0, 0, 30]}]
)");
  SceneObject& base = fx.Object("Base");
  SceneObject& middle = fx.Object("Middle");
  SceneObject& top = fx.Object("Top");
  const SceneObject* chain[] = {&base, &middle, &top};
  auto check = [&](const char* what) {
    // Carries the product down the chain, so the chain has to be listed from the root to the leaf.
    // The bytes are compared instead of the values, because 0 and -0 are equal as floats but
    // differ in their bits.
    Mat4 want;
    for (const SceneObject* o : chain) {
      // A root's world matrix is its local one as it is (a product would turn -0 into 0).
      const Mat4 local = Mat4::Trs(o->localPosition(), o->localRotation(), o->localScale());
      want = o->parent() ? want * local : local;
      EXPECT_EQ(std::memcmp(&o->LocalToWorld(), &want, sizeof want), 0) << what << ": " << o->name();
    }
  };
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes build on one another and touch each level of the chain. The one that alters only a
  // zero's sign would be missed by a setter that compares old and new values with ==. The last one
  // changes nothing and checks that reading again gives the same bits.
  const Change changes[] = {
      {"the base moves", [&] { base.SetLocalPosition({1, 0, 11}); }},
      {"the top turns", [&] { top.SetLocalRotation(Quat::FromEuler({0, 45, 0})); }},
      {"the middle grows", [&] { middle.SetLocalScale({1, 2, 1}); }},
      {"only the sign of a zero", [&] { base.SetLocalPosition({-0.0f, 0, 11}); }},
      {"and back", [&] { base.SetLocalPosition({0, 0, 11}); }},
      {"the top turns by Euler angles", [&] { top.Rotate({0, 0, 10}); }},
      {"the middle is placed in the world", [&] { middle.SetPosition({-2, 1, 3}); }},
      {"nothing", [] {}},
  };
  // Reads every matrix before the first change, so one remembered from this read would be caught
  // as stale later.
  check("as loaded");
  for (const Change& c : changes) {
    c.apply();
    check(c.what);
  }
}

TEST_F(SceneGraphTest, DeactivatingAParentHidesTheSubtreeFromSearches) {
  Scene& scene = fx.Load(R"(
objects:
  - {name: Row, children: [{name: Cube, tag: PickUp, components: [Recorder: ]}]}
)");
  // Only Row's own flag changes. Cube still counts as active by itself, but not in the hierarchy,
  // and that is what the tag search and the component's live state go by.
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
