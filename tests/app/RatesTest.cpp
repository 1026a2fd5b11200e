// Headless runs at other frame and physics rates: the clock counts whole ticks whatever the rate,
// the command line refuses rates the clock cannot keep, and a recording made at another physics
// step replays at that step.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "platform/scene/Engine.h"
#include "support/DriverScript.h"
#include "support/SceneTestContext.h"

namespace {

using Outcome = bdtest::ProgramRun;

// Standard error is merged into the captured output, so the tests can look for refusal messages as
// well as normal reports in `out`.
Outcome Burrowdash(const std::string& args) { return bdtest::RunBurrowdash(args + " 2>&1"); }

// A tick is 1/3000 s, and a duration goes to the nearest whole tick: 0.0333333 s is 99.9999 ticks
// and becomes 100, or 1/30 s; 0.00694 s is 20.82 and becomes 21. A result of 0 means refused:
// zero, negative, above 0.25, or so short that it rounds to no tick, as 0.0001 s does at 0.3.
TEST(RatesTest, TicksRoundToTheClockAndRefuseWhatItCannotKeep) {
  struct Case {
    double seconds, ticks;
  } cases[] = {
      {1.0 / 60, 1.0 / 60}, {0.0333333, 1.0 / 30}, {0.02, 0.02},    {0.01, 0.01},
      {1.0 / 3000, 1.0 / 3000}, {0.25, 0.25},   {0, 0},       {-0.02, 0},
      {0.0001, 0},             {0.26, 0},      {0.00694, 21.0 / 3000},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(bd::Engine::ToTicks(c.seconds), c.ticks) << c.seconds;
}

// The expected fractions follow from whole ticks of 1/3000 s. At 1/60 s a frame is 50 ticks and a
// 0.02 s step is 60, so 60 frames make 3000 ticks, exactly 50 steps, and one more frame leaves 50
// of 60. Where a frame is longer than a step, the remainder counts: 100 ticks over steps of 60
// leave 40, and over steps of 15 leave 10.
TEST(RatesTest, FramesAndStepsAtOtherRatesKeepGameTime) {
  struct Case {
    double frame, step;
    int frames;  // in one second
    float fractionAfterOneMore;  // how far one more frame runs into the next physics step
  } cases[] = {{1.0 / 60, 0.02, 60, 50.f / 60}, {1.0 / 30, 0.02, 30, 40.f / 60}, {1.0 / 120, 0.01, 120, 25.f / 30},
               {1.0 / 60, 0.01, 60, 20.f / 30}, {1.0 / 30, 0.005, 30, 10.f / 15}};
  for (const Case& c : cases) {
    bdtest::SceneTestContext game({.seed = 3});
    game.LoadLevel();
    game.engine().SetHeadlessFrame(c.frame);
    game.engine().SetPhysicsStep(c.step);
    // Time and frame count are compared with these starting values, so that anything loading the
    // level added to them does not matter.
    const double start = game.engine().time().gameTime();
    const long long frames = game.engine().time().frameCount();
    game.Frames(c.frames);
    EXPECT_NEAR(game.engine().time().gameTime() - start, 1.0, 1e-9) << c.frame;
    EXPECT_EQ(game.engine().time().frameCount() - frames, c.frames);
    EXPECT_FLOAT_EQ(game.engine().time().physicsStepTime(), float(c.step));
    EXPECT_FLOAT_EQ(game.engine().stepFraction(), 0) << "a second is whole steps";
    game.Frames(1);
    EXPECT_FLOAT_EQ(game.engine().stepFraction(), c.fractionAfterOneMore) << c.frame << " " << c.step;
  }
}

TEST(RatesTest, TheCommandLineTakesRatesAndNamesBadOnes) {
  bdtest::TempDir dir;
  const std::string data = " --headless --data-dir " + dir.File("data");
  // 0.0333333 s is taken as 100 ticks, exactly 1/30 s, which is why 2 s come out as 60 frames.
  const Outcome thirty = Burrowdash(data + " --seconds 2 --frame-time 0.0333333 --step-time 0.01");
  EXPECT_EQ(thirty.status, 0) << thirty.out;
  EXPECT_NE(thirty.out.find("2 s of game time (60 frames)"), std::string::npos) << thirty.out;

  // One value for each way to fail: zero, above the maximum, negative, trailing text after a
  // number, and a positive time that rounds to zero ticks.
  for (const char* bad : {"--frame-time 0", "--frame-time 0.3", "--step-time -0.02", "--step-time 1x", "--frame-time 0.0001"}) {
    const Outcome r = Burrowdash(data + " --seconds 1 " + bad);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.out.find("must be seconds from 1/3000 to 0.25"), std::string::npos) << bad << ": " << r.out;
  }
}

TEST(RatesTest, ARecordingAtAnotherStepReplaysAtThatStep) {
  bdtest::TempDir dir;
  std::string script = "touch began 540 1500\nframes 1\n";
  // The finger sweeps 40 frames each way at 15 px a frame, from 540 to 1140 and back, three times
  // over.
  for (int f = 0, x = 540; f < 240; ++f) {
    x += (f / 40) % 2 == 0 ? 15 : -15;
    script += "touch moved " + std::to_string(x) + " 1500\nframes 1\n";
  }
  // The temporary stream closes at the end of this statement, so the script is fully on disk
  // before the game opens it.
  std::ofstream(dir.File("drag.txt")) << script;
  const std::string rec = dir.File("run.rec");
  ASSERT_EQ(Burrowdash("--headless --seed 4 --step-time 0.01 --data-dir " + dir.File("data") + " --record " + rec +
                       " --script " + dir.File("drag.txt")).status, 0);
  std::ifstream in(rec);
  const std::string recording{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The recording keeps the step in ticks: 0.01 s * 3000 = 30.
  EXPECT_NE(recording.find("\nstep 30\n"), std::string::npos) << recording.substr(0, 300);

  // No --step-time is passed here, so the step has to come from the recording itself for the end
  // state to match.
  const Outcome replay = Burrowdash("--headless --replay " + rec);
  EXPECT_EQ(replay.status, 0) << replay.out;
  EXPECT_NE(replay.out.find("the same state as recorded"), std::string::npos) << replay.out;
}

}  // namespace
