// A bug report is one file: a run recorded with --record replays with --replay to the same end
// state, on every replay, over a copy of the recorded progress.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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

/// A short recording (a tap and a second of steering) in `dir`, and its recorded state.
std::string ShortRecording(const bdtest::TempDir& dir, std::string& state) {
  std::string script = "touch began 540 1500\nframes 1\n";
  for (int f = 0; f < 60; ++f) script += "touch moved " + std::to_string(540 + 4 * f) + " 1500\nframes 1\n";
  std::ofstream(dir.File("short.txt")) << script;
  const std::string rec = dir.File("short.rec");
  EXPECT_EQ(Burrowdash("--headless --data-dir " + dir.File("data") + " --record " + rec + " --script " +
                       dir.File("short.txt")).status, 0);
  std::smatch m;
  const std::string text = Read(rec);
  if (std::regex_search(text, m, std::regex("\nstate ([0-9a-f]{16})\n"))) state = m[1];
  return rec;
}

TEST(RecordReplayTest, ACopyWithWindowsLineEndsReplaysTheSame) {
  bdtest::TempDir dir;
  std::string state;
  const std::string rec = ShortRecording(dir, state);
  ASSERT_FALSE(state.empty());
  const std::string crlf = std::regex_replace(Read(rec), std::regex("\n"), "\r\n");
  std::ofstream(dir.File("crlf.rec"), std::ios::binary) << crlf;
  const Outcome r = Burrowdash("--headless --replay " + dir.File("crlf.rec"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "state " + state + "\nreplayed 61 frames: the same state as recorded\n");
}

// Whatever is passed as a recording, the replay says what is wrong on one short line, exit 2,
// without reading more than a recording can hold or waiting on it.
TEST(RecordReplayTest, HostileFilesAreRefusedWithAShortMessage) {
  bdtest::TempDir dir;
  const std::string head = "burrowdash-recording 1\nseed 1\n";
  std::ofstream(dir.File("word.rec")) << head << std::string(10000, 'w') << " 1\n";
  std::ofstream(dir.File("long.rec")) << head << std::string(1 << 20, 'w') << "\n";
  std::ofstream(dir.File("line.rec")) << head << "pref Key " << std::string(20000, '1') << "\n";
  std::ofstream(dir.File("huge.rec")) << head;
  std::filesystem::resize_file(dir.File("huge.rec"), std::uintmax_t(65) << 20);
  ASSERT_EQ(::mkfifo(dir.File("fifo.rec").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.File("dir.rec"));
  const struct {
    std::string path;
    std::string says;
  } cases[] = {
      {"/dev/zero", "/dev/zero: cannot read the recording (not a regular file, or not readable)"},
      {dir.File("fifo.rec"), "cannot read the recording (not a regular file, or not readable)"},
      {dir.File("dir.rec"), "cannot read the recording (not a regular file, or not readable)"},
      {dir.File("huge.rec"), "huge.rec: more than 64 MiB; not a recording"},
      {dir.File("word.rec"), "word.rec:3:1: unknown line \"" + std::string(80, 'w') + "...\""},
      {dir.File("long.rec"), "long.rec:3:1: a line of 1048576 characters (at most 16384): \"" + std::string(80, 'w') + "...\""},
      {dir.File("line.rec"), "line.rec:3:1: a line of 20009 characters (at most 16384): \"pref Key 111"},
      {dir.File("missing.rec"), "missing.rec: no such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Outcome r = bdtest::RunBurrowdash("--headless --replay " + c.path + " 2>&1");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out.substr(0, 300);
    EXPECT_LT(r.out.size(), 300u) << "a short message";
  }
}

// The bot steers with fingers between pixels on a tall phone: the recording keeps every bit of
// them and the screen it played on, so a plain replay (no --screen) ends where the run ended.
TEST(RecordReplayTest, ABotPlayedLevelOnATallPhoneReplaysWithoutBeingToldTheScreen) {
  bdtest::TempDir dir;
  const std::string rec = dir.File("bot.rec");
  const Outcome played = Burrowdash("--headless --autoplay --levels 1 --seed 7 --screen 1080x2400 --data-dir " +
                                    dir.File("data") + " --record " + rec);
  ASSERT_EQ(played.status, 0) << played.out;
  const std::string recording = Read(rec);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(recording, m, std::regex("\nstate ([0-9a-f]{16})\n")));
  const std::string state = m[1];
  EXPECT_NE(recording.find("\nscreen 1080 2400\n"), std::string::npos);
  EXPECT_NE(played.out.find("\"result\":\"win\""), std::string::npos) << "the bot plays the level through";
  ASSERT_TRUE(std::regex_search(recording, m, std::regex("\nt move ([0-9]+) (-?[0-9]+\\.[0-9]+) ([-0-9.e]+)\n")))
      << "the bot's finger sits between pixels";

  const Outcome replay = Burrowdash("--headless --replay " + rec);
  EXPECT_EQ(replay.status, 0) << replay.out;
  EXPECT_EQ(replay.out.rfind("state " + state + "\n", 0), 0u) << replay.out;
  EXPECT_NE(replay.out.find("the same state as recorded"), std::string::npos) << replay.out;
  EXPECT_EQ(Burrowdash("--headless --screen 1080x1920 --replay " + rec).status, 1)
      << "--screen replays the same touches on another phone";

  // The finger a hundredth of a pixel to the right from one move on is another run. (Moving one
  // touch alone is not: the next move's step takes the hundredth back, and the run ends the same.)
  std::string nudged = recording.substr(0, recording.size() / 4);
  std::istringstream rest(recording.substr(recording.size() / 4));
  bool shifted = false;
  for (std::string line; std::getline(rest, line);) {
    if (nudged.ends_with('\n') &&  // not the line the cut fell in
        std::regex_match(line, m, std::regex("t (move|up) ([0-9]+) (-?[0-9.e+-]+) (.*)"))) {
      char x[32];
      std::snprintf(x, sizeof x, "%.9g", std::stod(m[3].str()) + 0.01);
      line = "t " + m[1].str() + " " + m[2].str() + " " + x + " " + m[4].str();
      shifted = true;
    }
    nudged += line + "\n";
  }
  ASSERT_TRUE(shifted);
  std::ofstream(dir.File("nudged.rec")) << nudged;
  const Outcome differs = Burrowdash("--headless --replay " + dir.File("nudged.rec"));
  EXPECT_EQ(differs.status, 1) << differs.out;
  EXPECT_NE(differs.out.find("the state differs from the recorded " + state), std::string::npos) << differs.out;
}

// Every number of a recording is read whole: junk after it is a damaged recording, told with
// its line and column, never "the same state".
TEST(RecordReplayTest, AJunkNumberIsRefusedWithItsLineAndColumn) {
  bdtest::TempDir dir;
  std::string state;
  const std::string good = Read(ShortRecording(dir, state));
  ASSERT_FALSE(state.empty());
  const std::string touch = good.substr(good.find("\nt move ") + 1, good.find('\n', good.find("\nt move ") + 1) -
                                                                      good.find("\nt move "));
  const struct {
    std::string from, to;
    std::string says;
  } cases[] = {
      {"\nseed ", "\nseed 7xyz", ":2:6: \"7xyz"},
      {"\nf 50\n", "\nf 50junk\n", ":3: \"50junk\" is not a number: a frame is"},
      {"\n" + touch, "\nt move 0 540.5x 1500\n", ":10: \"540.5x\" is not a number"},
      {"\nscreen 1080 1920", "\nscreen 1080 19e", ":13: \"19e\" is not a number"},
      {"\nscreen ", "\npref Kicklvl 1.5\nscreen ", ":4:14: \"1.5\" is not a number"},
      {"\nt move ", "\nt slide ", ":3: \"slide\" is not a touch"},
      {"\nf 50\n", "\nf 50 2\n", ":6: more than a frame"},
      {"\nf 50\n", "\nf\n", ":2: missing a word: a frame"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = good;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    std::ofstream(dir.File("junk.rec")) << text;
    const Outcome r = bdtest::RunBurrowdash("--headless --replay " + dir.File("junk.rec") + " 2>&1");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("junk.rec:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("same state"), std::string::npos) << r.out;
  }
}

// A replay killed mid-way cannot remove its data directory; the next replay removes it (and only
// those of replays no longer running).
TEST(RecordReplayTest, AKilledReplaysDirectoryIsRemovedByTheNext) {
  bdtest::TempDir dir;
  std::string state;
  const std::string rec = ShortRecording(dir, state);
  const std::string temp = dir.File("tmp");
  std::filesystem::create_directories(temp + "/bd-replay-99999999-abc123/sub");
  std::ofstream(temp + "/bd-replay-99999999-abc123/Burrowdash.dat") << "x";
  const std::string running = temp + "/bd-replay-" + std::to_string(::getpid()) + "-def456";
  std::filesystem::create_directories(running);
  std::filesystem::create_directories(temp + "/not-a-replay-99999999-x");
  const Outcome r = bdtest::RunBurrowdash("--headless --replay " + rec + " 2>/dev/null", "TMPDIR=" + temp);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(std::filesystem::exists(temp + "/bd-replay-99999999-abc123"));
  EXPECT_TRUE(std::filesystem::exists(running)) << "a replay still running keeps its directory";
  EXPECT_TRUE(std::filesystem::exists(temp + "/not-a-replay-99999999-x"));
  size_t left = 0;
  for (const auto& e : std::filesystem::directory_iterator(temp)) left += e.path().filename().string().starts_with("bd-replay-");
  EXPECT_EQ(left, 1u) << "the replay removed its own";
}

}  // namespace
