// A bug report is one file: a run recorded with --record replays with --replay to the same end
// state, on every replay, over a copy of the recorded progress.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/DriverScript.h"
#include "support/TempDir.h"

namespace {

using Outcome = bdtest::ProgramRun;

Outcome Burrowdash(const std::string& args) { return bdtest::RunBurrowdash(args + " 2>/dev/null"); }

std::string Read(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RecordReplayTest, ARecordedRunReplaysToTheSameStateEveryTime) {
  bdtest::TempDir dir;
  // A run steered left and right for 10 s: a tap starts it, the same finger sweeps.
  std::string script = "touch began 540 1500\nframes 1\n";
  for (int f = 0, x = 540; f < 600; ++f) {
    x += (f / 60) % 2 == 0 ? 12 : -12;
    script += "touch moved " + std::to_string(x) + " 1500\nframes 1\n";
  }
  std::ofstream(dir.File("drag.txt")) << script;
  // Some progress first, so that the recording carries it.
  ASSERT_EQ(Burrowdash("--headless --seconds 1 --data-dir " + dir.File("data")).status, 0);

  const std::string rec = dir.File("run.rec");
  ASSERT_EQ(Burrowdash("--headless --data-dir " + dir.File("data") + " --record " + rec + " --script " +
                       dir.File("drag.txt")).status, 0);
  const std::string recording = Read(rec);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(recording, m, std::regex("\nstate ([0-9a-f]{16})\n"))) << recording.substr(0, 300);
  const std::string state = m[1];
  EXPECT_TRUE(std::regex_search(recording, std::regex("\nseed [0-9]+\n"))) << "a seed is drawn when none is given";
  EXPECT_NE(recording.find("\npref Kicklvl 1\n"), std::string::npos);
  EXPECT_NE(recording.find("\nsave 00"), std::string::npos);

  for (int replay = 0; replay < 2; ++replay) {
    const Outcome r = Burrowdash("--headless --replay " + rec);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "state " + state + "\nreplayed 601 frames: the same state as recorded\n");
  }

  // Other touches (a finger held still instead of steering) give another end, and say so.
  const std::string changed = std::regex_replace(recording, std::regex("t move 0 [0-9.]+ 1500"), "t move 0 540 1500");
  ASSERT_NE(changed, recording);
  std::ofstream(dir.File("changed.rec")) << changed;
  const Outcome differs = Burrowdash("--headless --replay " + dir.File("changed.rec"));
  EXPECT_EQ(differs.status, 1);
  EXPECT_NE(differs.out.find("the state differs from the recorded " + state), std::string::npos) << differs.out;

  // A recording of another scene, or not a recording at all, is refused.
  std::string otherScene = recording;
  otherScene.replace(otherScene.find("\nscene ") + 7, 16, "0000000000000000");
  std::ofstream(dir.File("other.rec")) << otherScene;
  EXPECT_EQ(Burrowdash("--headless --replay " + dir.File("other.rec")).status, 2);
  std::ofstream(dir.File("junk.rec")) << "hello\n";
  EXPECT_EQ(Burrowdash("--headless --replay " + dir.File("junk.rec")).status, 2);
  std::ofstream(dir.File("damaged.rec")) << "burrowdash-recording 1\nsave 00zz\n";
  EXPECT_EQ(Burrowdash("--headless --replay " + dir.File("damaged.rec")).status, 2) << "refused, not a crash";
}

}  // namespace
