#include <gtest/gtest.h>

#include "app/App.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/text/Label.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiLayout.h"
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


// Every effect spawned for feedback, placed as the flow places it (the canvas ones under the
// canvas, the world ones where the runner is), is gone 3 s later: nothing stays in the scene,
// on the track or on the screen after it has played.
TEST(LevelFeedbackContentTest, EveryFeedbackEffectIsGoneThreeSecondsAfterItWasSpawned) {
  bdtest::SceneTestContext s({.seed = 1});
  s.LoadLevel();
  bd::Scene& scene = s.scene();
  s.Frames(1);
  struct Effect {
    const char* name;
    bool onCanvas;
  };
  const Effect effects[] = {{"PraiseWord", true}, {"RisingPoints", true}, {"LostPoints", true},
                            {"BadFlash", true},   {"HitEffect", true},    {"RisingLabel", false},
                            {"SinkingLabel", false}, {"DiamondFly", false}, {"CubePoof", false},
                            {"ObstacleBreak", false}};
  bd::SceneObject& runner = s.Object("Runner");
  std::vector<std::pair<const char*, bd::ObjectRef>> spawned;
  for (const Effect& e : effects) {
    bd::SceneObject& o = scene.Instantiate(scene.FindTemplate(e.name), e.onCanvas ? &s.Object("Canvas") : nullptr);
    if (!e.onCanvas) o.SetPosition(runner.position() + bd::Vec3{0, 1, 1});
    spawned.push_back({e.name, bd::ObjectRef(&o)});
  }
  bd::SceneObject& focus = s.Object("CamFocus");
  for (int i = 0; i < 180; ++i) {  // 3 s, the runner going 10 units a second
    runner.Translate({0, 0, 10.0f / 60});
    focus.SetPosition(runner.position());
    s.Frames(1);
  }
  for (const auto& [name, ref] : spawned) EXPECT_FALSE(ref.IsSet()) << name << " is still there after 3 s";
  for (const std::string& line : s.log.lines()) EXPECT_FALSE(line.starts_with("error in ")) << line;
}

// What the hole eats raises its points on the canvas, over the hole where it shows on the
// screen (so no stack covers them: the canvas is drawn over the world): "+10" and a red "-5"
// both rise as they fade. The bad ball's flash is a vignette on the screen, not a thing on the
// track.
TEST(LevelFeedbackContentTest, TheHolesPointsRiseOverItOnTheScreenAndItsFlashTintsTheScreen) {
  bdtest::SceneTestContext s({.seed = 1});
  s.LoadLevel();
  bd::Scene& scene = s.scene();
  s.Frames(2);
  const bd::Screen& screen = s.engine().screen();
  auto holeOnCanvas = [&] {
    const bd::Vec3 p = bd::Camera::Main(scene)->WorldToScreenPoint(s.Object("Hole").position(), screen);
    return bd::CanvasMap(screen).ToCanvas({p.x, p.y});
  };
  for (const char* event : {"good", "bad"}) {
    SCOPED_TRACE(event);
    s.Call("Hole", "SendEvent", std::string(event));
    const char* name = std::string(event) == "good" ? "Canvas/RisingPoints" : "Canvas/LostPoints";
    ASSERT_TRUE(s.Exists(name));
    bd::SceneObject& label = s.Object(name);
    EXPECT_FALSE(label.Get<bd::Label>().world) << "a screen label";
    if (std::string(event) == "bad") {
      EXPECT_EQ(label.Get<bd::Label>().text, "-5");
      EXPECT_GT(label.Get<bd::Label>().faceColor.r, 200) << "red";
      EXPECT_LT(label.Get<bd::Label>().faceColor.g, 100);
      ASSERT_TRUE(s.Exists("Canvas/BadFlash"));
      for (const bd::SceneObject* part : s.Object("Canvas/BadFlash").children()) {
        EXPECT_NE(part->TryGet<bd::Image>(), nullptr) << part->name() << " is drawn on the screen";
        EXPECT_EQ(part->TryGet<bd::Renderer>(), nullptr) << part->name() << " is not a thing in the world";
      }
    }
    const bd::Vec2 start = holeOnCanvas();
    EXPECT_NEAR(label.position().x, start.x, 120) << "over the hole";
    EXPECT_NEAR(label.position().y, start.y, 160);
    const float y0 = label.position().y - holeOnCanvas().y;
    s.Frames(20);
    EXPECT_GT(label.position().y - holeOnCanvas().y, y0 + 60) << "it rises";
    EXPECT_EQ(label.Get<bd::Label>().color.a, 1) << "in full colour for a moment";
    s.Frames(10);
    EXPECT_LT(label.Get<bd::Label>().color.a, 0.8f) << "then fades";
    s.Frames(30);
    EXPECT_FALSE(s.Exists(name));
  }
  EXPECT_FALSE(s.Exists("Canvas/BadFlash"));
}

}  // namespace
}  // namespace game
