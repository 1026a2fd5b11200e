#include <gtest/gtest.h>

#include "app/App.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/text/Label.h"
#include "platform/ui/Slider.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

// The shipped level: the score label, the bar, the camera rig and every effect and prop
// template run without a single error, and the effects clean up after themselves.
TEST(LevelFeedbackContentTest, TheShippedRigEffectsAndPropsRunCleanly) {
  bdtest::SceneTestContext s({.seed = 7});  // a layout whose track leaves the runner's 2 s clear
  s.LoadLevel();
  bd::Scene& scene = s.scene();
  scene.CreateObject("Hole").SetTag("GameController");
  // The first frame's end removes the layout guide and what of the cube rows lies past the finish.
  s.Frames(1);
  const size_t before = scene.objectCount();

  s.Object("Canvas/ScoreText").Send("ScoreInc", 25);
  s.Object("Canvas/ScoreText").Send("animeAZAZ");
  scene.Instantiate(scene.FindTemplate("PraiseWord"), &s.Object("Canvas"));
  for (const char* effect : {"RisingLabel", "SinkingLabel", "DiamondFly", "HitEffect"}) {
    scene.Instantiate(scene.FindTemplate(effect));
  }
  for (const char* prop : {"Saw", "Post", "Buoy", "SwingSign", "SpinGem", "Conveyor", "Widener", "Narrower",
                           "Narrower2"}) {
    scene.Instantiate(scene.FindTemplate(prop)).Translate({0, 0, 40});
  }
  bd::SceneObject& runner = s.Object("Runner");
  bd::SceneObject& focus = s.Object("CamFocus");  // what the camera follows (the run keeps it on the runner)
  for (int i = 0; i < 120; ++i) {  // 2 s, the runner going 10 units a second
    runner.Translate({0, 0, 10.0f / 60});
    focus.SetPosition(runner.position());
    s.Frames(1);
  }
  EXPECT_EQ(s.Get<bd::Label>("Canvas/ScoreText").text, "25");
  EXPECT_NEAR(s.Get<bd::Slider>("Canvas/LevelBar").value, 20.0f / 405, 1e-3);  // the finish volume at z 405
  EXPECT_FLOAT_EQ(bd::Camera::Main(scene)->fieldOfView, 60);
  const float camZ = s.Object("CameraRig").position().z;
  EXPECT_GT(camZ, 5) << "following the runner";
  EXPECT_LT(camZ, 20 - 6) << "easing in behind its target";
  EXPECT_FALSE(s.Exists("LayoutGuide"));
  // The effects are gone (the diamond once it flew past the camera); the props stay.
  EXPECT_EQ(scene.objectCount(), before + 9);
  for (const std::string& line : s.log.lines()) EXPECT_FALSE(line.starts_with("error in ")) << line;
}

}  // namespace
}  // namespace game
