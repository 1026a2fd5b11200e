// The level scene as shipped: it builds without a single error at any level, and what the ball
// and obstacle spawner and the cube rows place lies on track the runner covers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "progress/Player.h"

namespace game {
namespace {

namespace fs = std::filesystem;

TEST(LevelContentTest, TheLevelSceneBuildsCleanlyAndKeepsBallsAndObstaclesOnTheTrack) {
  bd::SceneRegistry registry;
  bd::RegisterAllClasses(registry);
  const bd::SceneLoadResult scene =
      bd::SceneLoader(registry).LoadFile(std::string(BURROWDASH_SOURCE_DIR) + "/assets/scenes/level.yaml");
  for (const std::string& e : scene.errors) ADD_FAILURE() << e;
  ASSERT_TRUE(scene.ok());

  const std::string dir = "/tmp/bd-content-" + std::to_string(::getpid());
  fs::create_directories(dir);
  for (int level : {1, 2, 4, 5, 9, 10, 30}) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
      ASSERT_TRUE(bd::WriteFileAtomic(dir + "/Burrowdash.dat", EncodePlayer(Player(level), kGameLibraryName)));
      bd::Random::Seed(seed);
      bd::MemoryPrefs prefs;
      bd::MemoryAnalytics analytics;
      bd::LogCapture log;
      bd::Engine engine({&prefs, &analytics, dir});
      engine.LoadScene(scene.desc);
      bd::Scene& s = engine.scene();
      ASSERT_EQ(s.FindPath("AllLevel", true)->children().size(), 22u);  // the start pad's three, 19 segments

      // The runner covers z 0 to the finish line at the final segment (z 399) on a 6-wide track.
      for (const char* group : {"BallGroup1", "BallGroup2", "BallGroup3", "BallGroup4"}) {
        for (const bd::SceneObject* o : s.FindPath(group, true)->children()) {
          const bd::Vec3 p = o->position();
          EXPECT_GE(p.z, 0) << o->name();
          EXPECT_LT(p.z, 399) << o->name();
          EXPECT_LE(std::fabs(p.x), 3) << o->name();
        }
      }
      engine.RunFrames(120);
      for (const std::string& line : log.lines()) EXPECT_FALSE(line.starts_with("error")) << line;

      // Nothing of a cube row reaches past the finish line either: the runner stops at the finish,
      // so a cube there is never picked up, and a cube, prop or strip there lies on the run-out
      // among the kicked cubes.
      std::vector<const bd::SceneObject*> open(s.roots().begin(), s.roots().end());
      while (!open.empty()) {
        const bd::SceneObject* o = open.back();
        open.pop_back();
        open.insert(open.end(), o->children().begin(), o->children().end());
        if (o->tag() != "CubeRow") continue;
        for (const bd::SceneObject* piece : o->children()) {
          EXPECT_LE(o->position().z + piece->localPosition().z + piece->localScale().z / 2, 399.01f) << piece->Path();
        }
        std::vector<const bd::SceneObject*> parts(o->children().begin(), o->children().end());
        while (!parts.empty()) {
          const bd::SceneObject* part = parts.back();
          parts.pop_back();
          parts.insert(parts.end(), part->children().begin(), part->children().end());
          const bd::Vec3 p = part->position();
          EXPECT_LT(p.z, 399) << part->Path() << " at x " << p.x << ", z " << p.z;
          if (part->tag() == "PickUp") {
            EXPECT_LE(std::fabs(p.x), 3) << part->Path();
          }
        }
      }
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace game
