// The level scene as shipped: it builds without a single error at any level, and what the ball
// and obstacle spawner and the cube rows place lies on track the runner covers.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/storage/Files.h"
#include "progress/Player.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

TEST(LevelContentTest, TheLevelSceneBuildsCleanlyAndKeepsBallsAndObstaclesOnTheTrack) {
  const auto level = bdtest::ParseSceneFile(bdtest::SceneTestContext::LevelScenePath());  // parsed once
  for (int saved : {1, 2, 4, 5, 9, 10, 30}) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE("level " + std::to_string(saved) + ", seed " + std::to_string(seed));
      // The builders and spawners alone, on the level the save file holds.
      bdtest::SceneTestContext s(bdtest::SceneOptions{.gameSystems = false, .seed = seed});
      ASSERT_TRUE(bd::WriteFileAtomic(s.SavePath(), EncodePlayer(Player(saved), kGameLibraryName)));
      s.Load(level);
      ASSERT_EQ(s.Object("AllLevel").children().size(), 24u);  // the start pad's five, 19 segments

      // The runner covers z 0 to the finish line at the final segment (z 399) on a 6-wide track.
      for (const char* group : {"BallGroup1", "BallGroup2", "BallGroup3", "BallGroup4"}) {
        for (const bd::SceneObject* o : s.Object(group).children()) {
          const bd::Vec3 p = o->position();
          EXPECT_GE(p.z, 0) << o->name();
          EXPECT_LT(p.z, 399) << o->name();
          EXPECT_LE(std::fabs(p.x), 3) << o->name();
        }
      }
      s.Frames(120);
      for (const std::string& line : s.log.lines()) EXPECT_FALSE(line.starts_with("error")) << line;

      // Nothing of a cube row reaches past the finish line either: the runner stops at the finish,
      // so a cube there is never picked up, and a cube, prop or strip there lies on the run-out
      // among the kicked cubes.
      std::vector<const bd::SceneObject*> open(s.scene().roots().begin(), s.scene().roots().end());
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
}

}  // namespace
}  // namespace game
