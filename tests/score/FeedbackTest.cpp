/*
 * Checks the short-lived score effects: praise words, the rising and sinking world labels, and the
 * diamonds that fly up or scatter. The tests build small YAML scenes, advance them in physics
 * steps of 0.02 s and compare position, rotation, alpha and lifetime with per-step amounts.
 * Objects that remove themselves are looked up by name with Exists, because a reference to them is
 * no longer valid once they are gone.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/math/Quat.h"
#include "platform/scene/Scene.h"
#include "platform/text/Label.h"
#include "score/BonusWord.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

// Unit axes of a rotation, to compare rotations without caring for the quaternion's sign.
void ExpectSameRotation(bd::Quat a, bd::Quat b) {
  for (bd::Vec3 axis : {bd::Vec3::Forward(), bd::Vec3::Up(), bd::Vec3::Right()}) {
    const bd::Vec3 d = a * axis - b * axis;
    EXPECT_LT(d.Length(), 1e-4f);
  }
}

TEST(BonusWordTest, DrawsEachOfTheFiveWordsAboutAFifthOfTheTime) {
  bdtest::SceneTestContext s(R"(
templates:
  Praise:
    children:
      - name: Word
        components:
          - Label:
          - BonusWord:
)");
  const bd::TemplateRef praise = s.scene().FindTemplate("Praise");
  constexpr int kDraws = 5000;
  std::map<std::string, int> seen;
  for (int i = 0; i < kDraws; ++i) {
    bd::SceneObject& container = s.scene().Instantiate(praise);
    // The text is read before any step runs, so the word has to be chosen while the template is
    // being instantiated.
    ++seen[container.children().at(0)->Get<bd::Label>().text];
  }
  // Has to come before the loop, since seen[word] adds an entry for a word that was not drawn. At
  // 5000 draws the standard deviation of a share is about 0.006, so the margin of 0.03 leaves
  // chance failures very unlikely.
  ASSERT_EQ(seen.size(), 5u) << "only the five words, and all of them";
  for (const char* word : BonusWord::kWords) {
    EXPECT_NEAR(double(seen[word]) / kDraws, 0.2, 0.03) << word;
  }
}

const char* kPraiseScene = R"(
objects:
  - name: Runner
    tag: Player
    position: [0, 0, 7]
  - name: Praise
    children:
      - name: Word
        position: [10, 100, 0]
        components:
          - Label: {color: [255, 200, 0, 255]}
          - BonusWord:
)";

TEST(BonusWordTest, StandsStillFor045SecondsThenRisesAtTheRunnersDepthAndFades) {
  bdtest::SceneTestContext s(kPraiseScene);
  bd::SceneObject& word = s.Object("Praise/Word");
  // label is a reference and follows the fade, while start is a copy that keeps the colour from
  // before it.
  const bd::Label& label = word.Get<bd::Label>();
  const bd::Rgba start = label.color;

  s.Steps(22);  // 0.44 s
  EXPECT_EQ(word.position(), (bd::Vec3{10, 100, 0}));
  EXPECT_EQ(label.color, start);

  // The wait ends after a frame's physics step; the first moving step follows within 0.06 s.
  int still = 22;
  // The step that first moves the word is counted in still, so still * 0.02 is the time of that
  // step. The limit of 30 ends the loop if the word does not move at all.
  while (word.position().y == 100 && still < 30) {
    s.Steps(1);
    ++still;
  }
  EXPECT_GE(still * 0.02, 0.45 - 1e-6);
  EXPECT_LE(still * 0.02, 0.5 + 1e-6);

  // Moved after the rise has begun: the word has to take on z 12 from the next step, so a depth
  // read only once would fail.
  s.Object("Runner").SetPosition({0, 0, 12});
  // Starts at 1 for the moving step that ended the loop above.
  int moving = 1;
  while (s.engine().time().gameTime() < 0.88 - 1e-6) {
    const float y = word.position().y;
    s.Steps(1);
    ++moving;
    ASSERT_FLOAT_EQ(word.position().y, y + 4);
    EXPECT_EQ(word.position().z, 12);
    EXPECT_EQ(word.position().x, 10);
  }
  // Each moving step takes 1.7 * 0.02 = 0.034 off the alpha. If the word first moves in step 24,
  // 21 moving steps have run by step 44 and the alpha is 1 - 0.714 = 0.286.
  EXPECT_NEAR(label.color.a, 1 - 1.7 * 0.02 * moving, 1e-4);
  EXPECT_EQ(label.color.r, start.r);
  EXPECT_EQ(label.color.g, start.g);
  EXPECT_EQ(label.color.b, start.b);

  // Tops the run up to 44 frames, and adds none if the loop has already got there. The step after
  // it is the 45th, at 0.9 s.
  s.Steps(44 - s.engine().time().frameCount());
  EXPECT_TRUE(s.Exists("Praise")) << "still there at 0.88 s";
  s.Steps(1);
  EXPECT_FALSE(s.Exists("Praise")) << "its container goes at 0.9 s, with the word";
  EXPECT_FALSE(s.LoggedError());
}

TEST(BonusWordTest, WithoutAContainerOrARunnerTheWordStaysAsCreated) {
  struct Case {
    const char* what;
    const char* yaml;
    const char* word;
  } cases[] = {
      {"no container", R"(
objects:
  - name: Runner
    tag: Player
  - name: Word
    components: [{Label: }, {BonusWord: }]
)",
       "Word"},
      {"no runner", R"(
objects:
  - name: Praise
    children:
      - name: Word
        components: [{Label: }, {BonusWord: }]
)",
       "Praise/Word"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bdtest::SceneTestContext s(c.yaml);
    // 0.8 s is well past the wait of 0.45 s, when a complete scene would have the word moving, and
    // still short of the 0.9 s at which a container goes.
    s.Steps(40);
    EXPECT_EQ(s.Object(c.word).position(), bd::Vec3{});
    EXPECT_EQ(s.Get<bd::Label>(c.word).color.a, 1);
    EXPECT_TRUE(s.LoggedError());
  }
}

const char* kWorldLabels = R"(
objects:
  - name: MainCamera
    tag: MainCamera
    position: [0, 6, -8]
    rotation: [25, 10, 0]
    components:
      - Camera:
  - name: Hole
    tag: GameController
    position: [0, 0, 20]
  - name: Rising
    position: [1, 2, 3]
    components:
      - Label: {world: true}
      - Bonus2:
  - name: Sinking
    position: [1, 2, 5]
    components:
      - Label: {world: true}
      - bonus:
)";

TEST(Bonus2Test, RisesFacingTheCameraWhileItTurnsAndFadesBy001AStep) {
  bdtest::SceneTestContext s(kWorldLabels);
  bd::SceneObject& label = s.Object("Rising");
  bd::SceneObject& cam = s.Object("MainCamera");
  for (int step = 1; step <= 20; ++step) {
    // All three angles change before every step, so the label has to copy the camera's current
    // rotation, roll included; one taken at the start would fail.
    cam.SetRotation(bd::Quat::FromEuler({25.0f + float(step), 10.0f - 3.0f * float(step), float(step)}));
    s.Steps(1);
    ExpectSameRotation(label.rotation(), cam.rotation());
    EXPECT_NEAR(label.position().y, 2 + 0.09 * step, 1e-4);
    EXPECT_NEAR(label.Get<bd::Label>().color.a, 1 - 0.01 * step, 1e-5);
  }
  // The rise follows the world's y axis: although the label is tilted with the camera, x and z
  // stay as placed.
  EXPECT_EQ(label.position().x, 1);
  EXPECT_EQ(label.position().z, 3);
}

TEST(bonusTest, StartsThreeUpAtTheHolesZAndSinksWithTheHole) {
  bdtest::SceneTestContext s(kWorldLabels);
  bd::SceneObject& label = s.Object("Sinking");
  bd::SceneObject& hole = s.Object("Hole");
  // Checked before any step: y is its own 2 plus 3, z comes from the hole, and x is its own.
  EXPECT_EQ(label.position(), (bd::Vec3{1, 5, 20}));
  for (int step = 1; step <= 20; ++step) {
    // The hole moves in x as well, which the label must not follow.
    hole.SetPosition({0.5f, 0, 20 + 0.3f * float(step)});
    s.Steps(1);
    EXPECT_EQ(label.position().z, hole.position().z);
    EXPECT_NEAR(label.position().y, 5 - 0.08 * step, 1e-4);
    EXPECT_NEAR(label.Get<bd::Label>().color.a, 1 - 0.06 * step, 1e-5);
  }
  EXPECT_EQ(label.position().x, 1) << "the label keeps its own x";
  // The alpha is not held at 0: after 17 steps it is 1 - 1.02 = -0.02, and after 20 it is -0.2.
  EXPECT_LT(label.Get<bd::Label>().color.a, 0) << "fully transparent well before it goes";
}

TEST(Bonus2Test, BothWorldLabelsGoOneSecondAfterTheirStart) {
  bdtest::SceneTestContext s(kWorldLabels);
  // 49 steps are 0.98 s, so the next one completes the second.
  s.Steps(49);
  EXPECT_TRUE(s.Exists("Rising"));
  EXPECT_TRUE(s.Exists("Sinking"));
  EXPECT_NEAR(s.Get<bd::Label>("Rising").color.a, 0.51, 1e-4);
  s.Steps(1);
  EXPECT_FALSE(s.Exists("Rising"));
  EXPECT_FALSE(s.Exists("Sinking"));
  EXPECT_FALSE(s.LoggedError());
}

TEST(Bonus2Test, WithoutAMainCameraTheLabelNeitherMovesNorFades) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Rising
    components: [{Label: {world: true}}, {Bonus2: }]
)");
  s.Steps(10);
  EXPECT_EQ(s.Object("Rising").position(), bd::Vec3{});
  EXPECT_EQ(s.Get<bd::Label>("Rising").color.a, 1);
  EXPECT_TRUE(s.log.ContainsPrefix("error in Bonus2.PhysicsStep: missing reference main camera"));
}

TEST(diamsMoveTest, GoesInTheFirstStepItReachesTheCamerasHeightPlus14) {
  // Ahead of the camera, and far off to the side: only the height counts.
  for (const bd::Vec3 start : {bd::Vec3{0, 0, 10}, bd::Vec3{60, -3, 200}}) {
    SCOPED_TRACE(start.x);
    bdtest::SceneTestContext s(R"(
objects:
  - name: MainCamera
    tag: MainCamera
    position: [0, 5, 0]
    components: [{Camera: }]
  - name: Diamond
    components: [{diamsMove: }]
)");
    bd::SceneObject& diamond = s.Object("Diamond");
    bd::SceneObject& cam = s.Object("MainCamera");
    diamond.SetPosition(start);
    int steps = 0;
    float lastY = start.y;
    float lastScale = 1;
    while (s.Exists("Diamond") && steps < 500) {
      // Saved before the step, because the diamond cannot be read any more after the step that
      // removes it.
      lastY = diamond.position().y;
      lastScale = diamond.localScale().x;
      cam.Translate({0, 0, 0.1f});  // the camera moves on, and the target with it
      s.Steps(1);
      ++steps;
      if (s.Exists("Diamond")) {
        // A diamond that outlives a step must still be below 6.4. Together with the check on the
        // last step after the loop, this proves it goes in the first step that reaches that
        // height.
        EXPECT_LT(diamond.position().y, 5 + 1.4f) << "step " << steps;
        EXPECT_NEAR(diamond.localScale().x, lastScale - 0.0015f, 1e-6);
        ExpectSameRotation(diamond.rotation(), cam.rotation());
      }
    }
    ASSERT_LT(steps, 500) << "the diamond never went";
    // The step that removed it: 6 % of the way to 3 above the camera.
    const float reached = lastY + (5 + 3 - lastY) * (3 * 0.02f);
    // For example, from a lastY of 6.3 the step covers 6 % of the 1.7 left to 8 and reaches 6.402,
    // just over the limit.
    EXPECT_GE(reached, 5 + 1.4f);
    EXPECT_FALSE(s.LoggedError());
  }
}

TEST(DiamsPositionVideTest, ScattersWithinItsBoundsAndKeepsZ) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Fly
templates:
  Diamond:
    position: [0, 0, 4]
    components: [{DiamsPositionVide: }]
)");
  const bd::TemplateRef diamond = s.scene().FindTemplate("Diamond");
  // Start beyond any real position, so the first diamond replaces both corners.
  bd::Vec3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
  for (int i = 0; i < 400; ++i) s.scene().Instantiate(diamond, &s.Object("Fly"));
  s.Steps(1);
  for (bd::SceneObject* d : s.Object("Fly").children()) {
    const bd::Vec3 p = d->localPosition();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  EXPECT_GE(lo.x, -2.9f);
  EXPECT_LE(hi.x, 2.9f);
  EXPECT_GE(lo.y, 0.5f);
  EXPECT_LE(hi.y, 1.0f);
  EXPECT_EQ(lo.z, 4);
  EXPECT_EQ(hi.z, 4);
  // If the draws are spread evenly over the width of 5.8, about 27 of the 400 lie beyond each of
  // these marks, so an empty edge points to a narrower range.
  EXPECT_LT(lo.x, -2.5f) << "spread over the whole width";
  EXPECT_GT(hi.x, 2.5f);
}

}  // namespace
}  // namespace game
