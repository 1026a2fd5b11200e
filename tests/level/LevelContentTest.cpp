// The level scene as shipped: it builds without a single error at any level, and what the ball
// and obstacle spawner places lies on track the runner covers.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
      ASSERT_EQ(s.Object("AllLevel").children().size(), 22u);  // the start pad's three, 19 segments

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
    }
  }
}

}  // namespace
}  // namespace game
