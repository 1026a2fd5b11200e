#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/DriverScript.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::vector<std::string> lines;
};

/// Runs the game binary on the level scene with a driver script, in a fresh data directory. A
/// black-box runner of its own, not RunDriverScript: it takes extra arguments (the screen size) and
/// plays at seed 5, the layout these runs were worked out on.
Result Play(const std::string& script, const std::string& extraArgs = "") {
  const bdtest::TempDir tmp("bd-run");
  const fs::path dir = tmp.path();
  const fs::path scriptPath = dir / "script.txt";
  std::ofstream(scriptPath) << script;
  const bdtest::ProgramRun run = bdtest::RunBurrowdash("--seed 5 --data-dir " + (dir / "data").string() + " --log " +
                                                       (dir / "log.txt").string() + " " + extraArgs + " --script " +
                                                       scriptPath.string());
  return {run.status, run.Lines()};
}

/// 30 s of game time: a tap starts the run, then the same finger sweeps left and right.
std::string DragScript() {
  std::string s = "touch began 540 1500\nframes 1\n";
  int x = 540;
  for (int frame = 0; frame < 1799; ++frame) {
    // Straight over the start pad's cubes, then across the track and back every two seconds:
    // 12 px a frame, 60 frames each way.
    const int dir = frame < 70 ? 0 : ((frame - 70) / 60) % 2 == 0 ? 1 : -1;
    x += 12 * dir;
    s += "touch moved " + std::to_string(x) + " 1500\nframes 1\n";
  }
  // Then the kick, the cubes coming to rest and the tally: the end screen waits for a tap.
  s += "seconds 8\nstate RunFlow\nactive EndScreen\nvar RunFlow cubesKicked\nposition Runner\n";
  return s;
}

TEST(HeadlessRunTest, ADraggedRunStacksCubesReachesTheFinishAndRepeatsExactly) {
  const std::string script = DragScript();
  const Result first = Play(script);
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(first.lines.size(), 4u);
  EXPECT_EQ(first.lines[0], "Won");
  EXPECT_EQ(first.lines[1], "true") << "the end screen is up";
  EXPECT_GT(std::stof(first.lines[2]), 5) << "cubes were stacked and kicked";
  const Result second = Play(script);
  EXPECT_EQ(second.lines, first.lines) << "same seed, same script: same stack and position";
}

TEST(HeadlessRunTest, TheFinishKicksTalliesStoresTheNextLevelAndNextStartsIt) {
  // Nobody steers, so the runner meets every obstacle: a stack fed at the start carries it through.
  std::string feed;
  for (int i = 0; i < 10; ++i) feed += "event StackFeeder feed\nframes 1\n";
  const Result r = Play(
      "tap TapZone\n" + feed + "seconds 29.4\nstate RunFlow\n"  // just past the finish: the kicked cubes fly
      "seconds 8\nstate RunFlow\nvar RunFlow tally\nvar RunFlow multiplier\nvar RunFlow diamondsEarned\n"
      "text Canvas/ScoreText\ntext Canvas/EndScreen/FinalScore\ntext Canvas/EndScreen/EarnedText\n"
      "field GameStatus GameStatus Diamsus\ntext StartLevelText\n"  // the labels wait for the next start
      "tap Canvas/EndScreen/Next\nframes 3\nstate RunFlow\ntext StartLevelText\ntext DiamsText\n");
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 13u);
  EXPECT_EQ(r.lines[0], "Flight");
  EXPECT_EQ(r.lines[1], "Won");
  const float tally = std::stof(r.lines[2]);
  const float mult = std::stof(r.lines[3]);
  const int diamonds = std::stoi(r.lines[4]);
  EXPECT_GE(mult, 1);
  EXPECT_LE(mult, 10);
  EXPECT_GT(tally, 0);
  EXPECT_EQ(diamonds, std::max(10, int(std::lround(tally / 13)))) << "a thirteenth of the tally, at least 10";
  EXPECT_EQ(r.lines[5], r.lines[2]) << "the running score ends at the tally";
  EXPECT_EQ(r.lines[6], r.lines[2]) << "the end screen shows it";
  EXPECT_EQ(r.lines[7], "+" + r.lines[4]);
  EXPECT_EQ(r.lines[8], r.lines[4]) << "the diamonds earned are committed";
  EXPECT_EQ(r.lines[9], "1");
  EXPECT_EQ(r.lines[10], "Ready") << "the scene was built anew";
  EXPECT_EQ(r.lines[11], "2");
  EXPECT_EQ(r.lines[12], r.lines[4]) << "the diamonds earned are kept";
}

TEST(HeadlessRunTest, TouchAndTapThroughTheDriver) {
  // Steering through the driver: 60 px in one frame on a 1180-wide screen is 0.5 units.
  const Result steer = Play(
      "touch began 100 1500\nframes 1\nposition Runner\ntouch moved 160 1500\nframes 1\nposition Runner\n"
      "touch stationary 160 1500\nframes 1\ntouch ended 160 1500\nframes 1\nposition Runner\n",
      "--screen 1180x2000");
  ASSERT_EQ(steer.status, 0);
  ASSERT_EQ(steer.lines.size(), 3u);
  EXPECT_EQ(steer.lines[0].substr(0, 2), "0 ");
  EXPECT_EQ(steer.lines[1].substr(0, 4), "0.5 ");
  EXPECT_EQ(steer.lines[2].substr(0, 4), "0.5 ") << "resting and lifting move nothing";

  // A tap on a scene object lands where the main camera shows it: here, on the start zone.
  const Result tap = Play("state RunFlow\ntap TapZone\nframes 2\nstate RunFlow\n");
  EXPECT_EQ(tap.lines, (std::vector<std::string>{"Ready", "Running"}));

  // Where objects land on the screen: the runner in front of the camera, inside; the camera's rig
  // is behind the camera itself.
  const Result where = Play("screen Runner\nscreen CameraRig\n");
  ASSERT_EQ(where.lines.size(), 2u);
  EXPECT_EQ(where.lines[0].substr(0, 4), "540 ");
  EXPECT_TRUE(where.lines[0].ends_with(" inside")) << where.lines[0];
  EXPECT_TRUE(where.lines[1].ends_with(" outside")) << where.lines[1];

  const Result bad = Play("touch pressed 1 2\n");
  EXPECT_EQ(bad.status, 2);
}

}  // namespace
