// The level build as the player gets it: the real binary, the real level scene, a driver script.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/storage/Files.h"
#include "progress/Player.h"

#include "support/DriverScript.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using bdtest::TempDir;

// Each query command in the script prints one line, and the tests index the returned vector by the
// order of those queries.
std::vector<std::string> RunScript(const std::string& dataDir, const std::string& script) {
  return bdtest::RunDriverScript(dataDir, script);
}

// Builds the line that `positions` is expected to print: "x y z" triples joined by "; ", each 21
// further along z. Segments(21, 0, 2) gives "0 0 21; 0 0 42". A stream formats the numbers because
// it writes 0.5 and 21 without padding zeros, where std::to_string would give 0.500000 and break
// the match.
std::string Segments(float firstZ, float y, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    std::ostringstream p;
    p << "0 " << y << " " << firstZ + 21 * i;
    s += (i ? "; " : "") + p.str();
  }
  return s;
}

TEST(LevelDriverTest, LevelOneLaysOutNineteenSegmentsAndEighteenRows) {
  TempDir dir;
  const auto out = RunScript(dir.path(), R"(
count Segment
positions Segment
count FinalSegment
position AllLevel/FinalSegment
count CubeRow
positions CubeRow
position AllLevel
field Level RandomPlat Space
enabled AllLevel/FinalSegment CubeRandomFullObs
count bille
count badbille
count badbille1
)");
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(out[0], "18");
  EXPECT_EQ(out[1], Segments(21, 0, 18));
  EXPECT_EQ(out[2], "1");
  // The last ordinary segment stands at 21 + 17 * 21 = 378, so the final one is one spacing
  // further, at 399.
  EXPECT_EQ(out[3], "0 0 399");
  EXPECT_EQ(out[4], "18");
  // The rows keep the same spacing of 21, each 13 past its segment: the first at 34, the last at
  // 391.
  EXPECT_EQ(out[5], Segments(34, 0.5f, 18));
  EXPECT_EQ(out[6], "0 0 -45");
  // One spacing beyond the final segment: 399 + 21.
  EXPECT_EQ(out[7], "420");
  EXPECT_EQ(out[8], "false");
  // The spawner's ten balls, six laid by hand and the three gates' bars and bands, each of one
  // of the three colour tags.
  EXPECT_EQ(std::stoi(out[9]) + std::stoi(out[10]) + std::stoi(out[11]), 16 + 6);
}

TEST(LevelDriverTest, ALevelBelowOneBuildsNoTrack) {
  TempDir dir;
  // The save has to exist before the binary starts, since the level is read from it; a failed
  // write ends the test here.
  ASSERT_TRUE(bd::WriteFileAtomic(dir.path() + "/Burrowdash.dat", game::EncodePlayer(game::Player(0), game::kGameLibraryName)));
  const auto out = RunScript(dir.path(), "count Segment\ncount CubeRow\nposition AllLevel\nfield Level levelPlayer thelevel\n");
  EXPECT_EQ(out, (std::vector<std::string>{"0", "0", "0 0 -45", "0"}));
  std::ifstream log(dir.path() + "/log.txt");
  std::stringstream ss;
  ss << log.rdbuf();
  // The newline in the searched text pins the whole number, so the 0 cannot match the start of a
  // longer one.
  EXPECT_NE(ss.str().find("LE LEVEL EST : 0\n"), std::string::npos);
  EXPECT_EQ(ss.str().find("error in RandomPlat"), std::string::npos);
}

}  // namespace
