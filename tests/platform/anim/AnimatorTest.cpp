/*
 * Plays keyframe clips on small YAML scenes and checks the scale, position, rotation and label
 * alpha they write, then checks how the loader reports faulty animation data. A controller maps
 * state names to clips, and an Animator plays one state of its controller at a time. Time advances
 * only through Steps, at 0.02 s a step, so the expected values follow from the step count. The
 * last test loads real files, because controllers can be spread over includes.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/anim/Animator.h"
#include "platform/text/Label.h"
#include "support/BehaviourScene.h"

namespace bd {
namespace {

// Each key is a time followed by the property's values. Thing has no entry state and stays idle
// until Play is called, while Auto starts in spin by itself. Thing carries a Label because the
// alpha track is checked on the label's colour.
const char* kScene = R"(
animations:
  Pulse:
    beat:
      scale: [[0, 1, 1, 1], [0.2, 2, 3, 1], [0.4, 1, 1, 1]]
      alpha: [[0, 1], [0.4, 0]]
    spin:
      loop: true
      rotation: [[0, 0, 0, 0], [1, 0, 90, 0]]
      position: [[0, 0, 0, 0], [0.5, 0, 1, 0], [1, 0, 0, 0]]
objects:
  - name: Thing
    components:
      - Label: {text: "x"}
      - Animator: {controller: Pulse}
  - name: Auto
    components:
      - Animator: {controller: Pulse, entryState: spin}
)";

// Steps add up through the test: 5 reach 0.1 s, 10 reach 0.2 s and 30 reach 0.6 s, past the clip's
// end at 0.4 s.
TEST(AnimatorTest, InterpolatesKeysAndHoldsTheLastWhenAClipEnds) {
  bdtest::BehaviourScene s(kScene);
  SceneObject& o = s.Object("Thing");
  Animator& anim = o.Get<Animator>();
  EXPECT_FALSE(anim.IsPlaying()) << "idle without an entry state";
  anim.Play("beat");
  s.Steps(5);  // 0.1 s: halfway to the second key
  // Halfway between the keys, x is 1 + 0.5 * (2 - 1) = 1.5 and y is 1 + 0.5 * (3 - 1) = 2. Alpha
  // has its next key only at 0.4 s, so it has covered a quarter of its way and stands at 0.75.
  EXPECT_NEAR(o.localScale().x, 1.5f, 1e-5);
  EXPECT_NEAR(o.localScale().y, 2.0f, 1e-5);
  EXPECT_NEAR(o.Get<Label>().color.a, 0.75f, 1e-5);
  s.Steps(5);
  EXPECT_NEAR(o.localScale().y, 3.0f, 1e-5);
  s.Steps(20);
  EXPECT_FALSE(anim.IsPlaying());
  EXPECT_EQ(o.localScale(), Vec3::One());
  EXPECT_EQ(o.Get<Label>().color.a, 0);
  // A value found in no key, so that a clip still writing its last key would show up.
  o.SetLocalScale({5, 5, 5});
  s.Steps(3);
  EXPECT_EQ(o.localScale(), (Vec3{5, 5, 5})) << "a finished clip writes nothing more";
}

TEST(AnimatorTest, PlaysItsEntryStateAndLoopsIt) {
  bdtest::BehaviourScene s(kScene);
  SceneObject& o = s.Object("Auto");
  EXPECT_EQ(o.Get<Animator>().state, "spin");
  s.Steps(75);  // 1.5 s: half a turn into the second loop
  EXPECT_TRUE(o.Get<Animator>().IsPlaying());
  // The time wraps at the clip's length: 1.5 s played less one loop of 1 s leaves 0.5 s.
  EXPECT_NEAR(o.Get<Animator>().stateTime, 0.5f, 1e-4);
  EXPECT_NEAR(o.localPosition().y, 1, 1e-4);
  // At 0.5 s the turn is half of 90 degrees. Comparing the forward directions avoids depending on
  // how the rotation is stored.
  const Vec3 expected = Quat::FromEuler({0, 45, 0}) * Vec3::Forward();
  EXPECT_LT((o.forward() - expected).Length(), 1e-4f);
}

TEST(AnimatorTest, AnUnknownStateIsLoggedAndChangesNothing) {
  bdtest::BehaviourScene s(kScene);
  SceneObject& o = s.Object("Thing");
  Animator& anim = o.Get<Animator>();
  anim.Play("beat");
  s.Steps(5);
  // Send still reports the message as delivered; the unknown state shows only in the log.
  ASSERT_TRUE(o.Send("Play", std::string("jump")));
  EXPECT_TRUE(s.log.Contains("Animator on Thing: no state \"jump\" in controller \"Pulse\""));
  EXPECT_EQ(anim.state, "beat");
  EXPECT_EQ(anim.playCount, 1);
  s.Steps(5);
  // Ten steps in all make 0.2 s, where y peaks at 3. Had the failed call restarted the clip, it
  // would be at 0.1 s with y at 2.
  EXPECT_NEAR(o.localScale().y, 3.0f, 1e-5) << "the clip plays on";
}

TEST(AnimatorTest, TheLoaderNamesEveryBadAnimationWithItsPlace) {
  // Each message is matched as a part of the error text. Where it gives a place, that is line and
  // column counted from 1: 8:32 is the value B after "controller: " on the eighth line.
  const struct {
    const char* what;
    const char* yaml;
    const char* message;
  } cases[] = {
      {"an unknown controller",
       "animations:\n  A:\n    s:\n      scale: [[0, 1, 1, 1]]\n"
       "objects:\n  - name: T\n    components:\n      - Animator: {controller: B}\n",
       "test.yaml:8:32: Animator on T: no animation controller \"B\" in the animations section"},
      {"no animations section at all",
       "objects:\n  - name: T\n    components:\n      - Animator: {controller: B}\n",
       "test.yaml:4:32: Animator on T: no animation controller \"B\""},
      {"an entry state the controller lacks",
       "animations:\n  A:\n    s:\n      scale: [[0, 1, 1, 1]]\n"
       "objects:\n  - name: T\n    components:\n      - Animator: {controller: A, entryState: t}\n",
       "test.yaml:8:47: Animator on T: controller \"A\" has no state \"t\""},
      {"an unknown property", "animations:\n  A:\n    s:\n      scal: [[0, 1, 1, 1]]\n",
       "test.yaml:4:7: animation state \"s\": unknown property \"scal\""},
      {"a key of the wrong shape", "animations:\n  A:\n    s:\n      alpha: [[0, 1, 1]]\n",
       "test.yaml:4:15: a key of alpha must be [time, value]"},
      {"key times that go back",
       "animations:\n  A:\n    s:\n      scale: [[0, 1, 1, 1], [0.5, 2, 2, 2], [0.5, 1, 1, 1]]\n",
       "test.yaml:4:45: key times of scale must start at 0 or later and increase"},
      {"a loop flag that is no bool", "animations:\n  A:\n    s:\n      loop: often\n",
       "test.yaml:4:13: loop must be true or false"},
      {"a controller without states", "animations:\n  A: {}\n",
       "animation controller \"A\" is a map from state name to state"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(bdtest::LoadErrorText(c.yaml).find(c.message), std::string::npos) << bdtest::LoadErrorText(c.yaml);
  }
}

TEST(AnimatorTest, ControllersMayComeFromSeveralFilesButEachNameOnce) {
  // A writable array, because mkdtemp replaces the X's in place with the name it created.
  char tmpl[] = "/tmp/bd-anim-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir = tmpl;
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // loader opens the file. Writing to the same name again replaces the old content.
  const auto write = [&](const char* name, const std::string& text) { std::ofstream(dir / name) << text; };
  // Indented by four spaces to sit under a controller name that is indented by two.
  const std::string state = "    s:\n      scale: [[0, 1, 1, 1]]\n";
  // The animator sits in the first file and names a controller of the last one.
  write("level.yaml", "include: [a.yaml, b.yaml]\nobjects:\n  - name: T\n    components:\n"
                      "      - Animator: {controller: FromB, entryState: s}\n");
  write("a.yaml", "animations:\n  FromA:\n" + state);
  write("b.yaml", "animations:\n  FromB:\n" + state);
  SceneRegistry registry;
  // The loader looks component classes up in this registry, so it has to be filled before
  // LoadFile.
  RegisterAllClasses(registry);
  const SceneLoadResult good = SceneLoader(registry).LoadFile((dir / "level.yaml").string());
  EXPECT_TRUE(good.ok()) << (good.errors.empty() ? "" : good.errors.front());

  // FromB stays in place so that the level's own reference still resolves and the repeated FromA
  // is the only mistake.
  write("b.yaml", "animations:\n  FromA:\n" + state + "  FromB:\n" + state);
  const SceneLoadResult twice = SceneLoader(registry).LoadFile((dir / "level.yaml").string());
  // Stops here on a successful load, because front() on an empty error list would be undefined.
  ASSERT_FALSE(twice.ok());
  EXPECT_NE(twice.errors.front().find("b.yaml:2:3: a second animation controller named \"FromA\""), std::string::npos)
      << twice.errors.front();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bd
