// Between levels the flow reloads the scene from its description: the files are not read again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/analytics/Analytics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/storage/Prefs.h"
#include "support/HeadlessGame.h"

namespace {

// Loads a scene of two files, changes it, deletes the files and reloads: what comes back can only
// stem from the description held in memory.
TEST(SceneReloadTest, AReloadBuildsTheSceneAgainWithoutReadingItsFiles) {
  bdtest::TempDir dir;
  std::ofstream(dir.File("main.yaml")) << "include: [part.yaml]\nobjects:\n  - {name: A}\n";
  std::ofstream(dir.File("part.yaml")) << "objects:\n  - {name: B, position: [0, 2, 0]}\n";
  bd::SceneRegistry registry;
  bd::RegisterAllClasses(registry);
  const bd::SceneLoadResult loaded = bd::SceneLoader(registry).LoadFile(dir.File("main.yaml"));
  ASSERT_TRUE(loaded.ok());
  bd::MemoryPrefs prefs;
  bd::MemoryAnalytics analytics;
  // The engine is given pointers to the stores, so they are declared before it and destroyed after
  // it.
  bd::Engine engine({&prefs, &analytics, dir.path()});
  engine.LoadScene(loaded.desc);
  // Moves B off its described place, so a reload that merely kept the old objects would show (5,
  // 5, 5) at the end.
  engine.scene().FindPath("B", false)->SetPosition({5, 5, 5});

  // With both files gone, a reload that opened them again could not find A or B.
  std::filesystem::remove(dir.File("main.yaml"));
  std::filesystem::remove(dir.File("part.yaml"));
  engine.Reload();
  ASSERT_NE(engine.scene().FindPath("A", false), nullptr);
  ASSERT_NE(engine.scene().FindPath("B", false), nullptr) << "the included file's objects came back too";
  EXPECT_EQ(engine.scene().FindPath("B", false)->position(), (bd::Vec3{0, 2, 0})) << "as the file describes them";
}

}  // namespace
