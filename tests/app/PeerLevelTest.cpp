// The peer runner workload written as a level of the game's own format (bench/peer-scene), played
// by the built game as bench/peer.sh plays it: the game's pieces must still do the workload's
// work, or the level's instruction counts measure something else.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/DriverScript.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::vector<float> Numbers(const std::string& line) {
  std::vector<float> out;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    if (word.back() == ';') word.pop_back();
    out.push_back(std::stof(word));
  }
  return out;
}

TEST(PeerLevelTest, TheGamesPiecesStackKickAndFlyAsTheWorkloadSays) {
  const struct {
    int scale;
    int stacked;  // the exact count of pickups the runner's box overlaps on its way
  } cases[] = {{1, 18}, {2, 39}};
  for (const auto& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale));
    const bdtest::TempDir tmp("bd-peer-level");
    const fs::path dir = tmp.path();
    std::ofstream(dir / "script.txt") << "frames 2400\n"
                                         "var Flow stacked\n"
                                         "count Respawn\n"
                                         "positions Respawn\n"
                                         "field StackPosition/Pickup Collider isTrigger\n"
                                         "field StackPosition/Pickup Collider group\n"
                                         "position Runner\n";
    const std::string scene =
        std::string(BURROWDASH_SOURCE_DIR) + "/bench/peer-scene/peer-" + std::to_string(c.scale) + ".yaml";
    const bdtest::ProgramRun run =
        bdtest::RunBurrowdash("--headless --data-dir " + (dir / "data").string() + " --log " +
                                  (dir / "log.txt").string() + " --scene " + scene + " --script " +
                                  (dir / "script.txt").string(),
                              "XDG_CACHE_HOME=" + (dir / "cache").string());
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> lines = run.Lines();
    ASSERT_EQ(lines.size(), 6u) << run.out;
    EXPECT_EQ(lines[0], std::to_string(c.stacked)) << "cubes on the stack at the kick";
    EXPECT_EQ(lines[1], std::to_string(c.stacked)) << "every kicked cube is still there";
    const std::vector<float> kicked = Numbers(lines[2]);
    ASSERT_EQ(kicked.size(), 3u * c.stacked);
    for (size_t i = 0; i < kicked.size(); i += 3) {
      // Kicked at 30 a second from z = 420.8 after step 1750, they fly the last 250 steps: 150.
      EXPECT_NEAR(kicked[i + 2], 570.8f, 0.01f) << "cube " << i / 3;
      EXPECT_LT(kicked[i + 1], -100) << "past the track's end they fall";
      if (i > 0) {
        EXPECT_NEAR(kicked[i + 1] - kicked[i - 2], -0.25f, 1e-3f) << "a quarter unit apart, as stacked";
      }
    }
    EXPECT_EQ(lines[3], "false") << "released, the cubes are solid";
    EXPECT_EQ(lines[4], "1") << "and bodies of the world";
    const std::vector<float> runner = Numbers(lines[5]);
    ASSERT_EQ(runner.size(), 3u);
    EXPECT_NEAR(runner[0], 2 * std::sin(28.0f), 1e-4f);
    EXPECT_NEAR(runner[2], 420, 1e-3f) << "the runner stops at t = 35 s";
  }
}

}  // namespace
