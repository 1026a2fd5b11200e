#include "level/HidePerfScript.h"

#include <gtest/gtest.h>

#include <string>

#include "level/LevelScene.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

namespace game {
namespace {

using testing::LevelScene;

// A decoration at z = 600, watching either the runner (which carries no track builder, so the
// level counter is read) or a stand-in runner that carries one (whose start copies the level and
// then stops for want of a colour scheme).
std::string Decoration(const std::string& stickman) {
  return R"(
  - name: Builder
    components:
      - RandomPlat:
  - name: Tower
    position: [12, 0, 600]
    components:
      - Renderer:
      - HidePerfScript: {)" + (stickman.empty() ? "" : "Stickman: " + stickman) + "}\n";
}

TEST(HidePerfScriptTest, ShowsTheRendererOnceTheRunnerIsWithinTheLevelsDistance) {
  struct Case {
    int level;
    float distance;
  };
  for (const char* watched : {"Runner", "Builder"}) {
    for (const Case& c : {Case{1, 450}, Case{4, 450}, Case{5, 250}, Case{12, 250}}) {
      SCOPED_TRACE(std::string(watched) + ", level " + std::to_string(c.level));
      levelPlayer::thelevel = c.level;
      auto s = LevelScene(Decoration(std::string(watched) == "Runner" ? "" : watched));
      // From here on only the builder's copy of the level should matter to the builder's watcher.
      if (std::string(watched) == "Builder") levelPlayer::thelevel = c.level < 5 ? 9 : 1;
      bd::SceneObject& runner = s.Object(watched);
      const auto& rend = s.Get<bd::Renderer>("Tower");
      EXPECT_FALSE(rend.enabled());

      runner.SetPosition({0, 0, 600 - c.distance - 0.01f});
      s.Steps(2);
      EXPECT_FALSE(rend.enabled());
      runner.SetPosition({0, 0, 600 - c.distance});
      s.Steps(1);
      EXPECT_TRUE(rend.enabled());
      EXPECT_FALSE(s.Get<HidePerfScript>("Tower").StartosCaRace);
      runner.SetPosition({0, 0, 0});
      s.Steps(2);
      EXPECT_TRUE(rend.enabled());
    }
  }
}

TEST(HidePerfScriptTest, ADecorationWithoutARendererLogsAndStaysPut) {
  bd::LogCapture log;
  auto s = LevelScene(R"(
  - name: Tower
    components:
      - HidePerfScript:
)");
  s.Steps(1);
  EXPECT_TRUE(log.Contains("error in HidePerfScript.Started: missing reference Renderer on Tower"));
}

}  // namespace
}  // namespace game
