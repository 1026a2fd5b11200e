// Feel as a player meets it, through the built binary: what the sound card gets (SDL's disk
// driver writes the mixed output to a file), pausing and resuming, the settings kept across
// starts, and the first-launch hint.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/DriverScript.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kFrameSamples = 735;  // 44100 Hz / 60

// Black-box: the built binary with SDL's disk audio driver, so that the sound the player would hear
// is the file the test reads (no scene test context: the mixing and the device are the program's).
class FeelTest : public testing::Test {
 protected:

  /// Runs the level with `script` in this test's data directory (kept between runs, as a
  /// player's is between launches); the mixed sound goes to `audio` (SDL's disk driver).
  std::vector<std::string> Play(const std::string& script, const std::string& audio = "") {
    std::ofstream(dir_ / "script.txt") << script;
    std::string env = "SDL_AUDIODRIVER=dummy";
    if (!audio.empty()) env = "SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILE=" + audio;
    const bdtest::ProgramRun run =
        bdtest::RunBurrowdash("--headless --seed 5 --data-dir " + (dir_ / "data").string() + " --log " +
                                  (dir_ / "log.txt").string() + " --script " + (dir_ / "script.txt").string(),
                              env);
    status_ = run.status;
    return run.Lines();
  }

  static std::vector<int16_t> Samples(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> s(bytes.size() / 2);
    std::copy_n(bytes.data(), s.size() * 2, reinterpret_cast<char*>(s.data()));
    return s;
  }
  static int Peak(const std::vector<int16_t>& s, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(int(s[i])));
    return peak;
  }

  const bdtest::TempDir tmp_{"bd-feel"};
  const fs::path dir_ = tmp_.path();
  int status_ = -1;
};

/// Nobody steers, so the runner meets every obstacle: a stack fed at the start carries it through.
std::string Feed() {
  std::string feed;
  for (int i = 0; i < 10; ++i) feed += "event StackFeeder feed\nframes 1\n";
  return feed;
}

/// A tap starts the run, the fed runner goes straight to the finish and on to the end screen;
/// `audio` after every frame says which sounds that frame started.
std::string StraightRun(const std::string& before) {
  std::string s = before + "tap TapZone\n";
  for (int f = 0; f < 2400; ++f) {
    if (f < 10) s += "event StackFeeder feed\n";
    s += "frames 1\naudio\n";
  }
  return s;
}

std::string Played(const std::string& audioLine) { return audioLine.substr(audioLine.find("played ") + 7); }

TEST_F(FeelTest, EveryActionIsHeardInItsFramesAndSoundOffIsSilenceKeptAcrossStarts) {
  // Music off first, so only the actions sound.
  const fs::path on = dir_ / "on.raw";
  const auto lines = Play(StraightRun("call Settings ToggleMusic\n"), on.string());
  ASSERT_EQ(status_, 0);
  ASSERT_EQ(lines.size(), 2400u);
  const std::vector<int16_t> heard = Samples(on);
  // The output is the game's frames back to back: line i is frame i (0-based).
  ASSERT_GE(heard.size(), lines.size() * kFrameSamples);
  std::set<std::string> kinds;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string played = Played(lines[i]);
    if (played == "-") continue;
    std::stringstream names(played);
    for (std::string n; std::getline(names, n, ',');) kinds.insert(n);
    EXPECT_GT(Peak(heard, i * kFrameSamples, (i + 12) * kFrameSamples), 1500) << "frame " << i << ": " << played;
  }
  // Pickups, swallows, a hit, the kick and the end screen.
  EXPECT_EQ(kinds, (std::set<std::string>{"pop", "gulp", "thud", "whoosh", "fanfare"}));
  // Before the first pickup there is nothing to hear.
  const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return Played(l) != "-"; });
  EXPECT_EQ(Peak(heard, 0, size_t(first - lines.begin()) * kFrameSamples), 0);

  // Sound off: the same run (the next level) is silent, the music stays off from the last start.
  const fs::path off = dir_ / "off.raw";
  const auto silent = Play(StraightRun("call Settings ToggleSound\n"), off.string());
  ASSERT_EQ(status_, 0);
  const std::vector<int16_t> quiet = Samples(off);
  ASSERT_GE(quiet.size(), 2000 * kFrameSamples);
  EXPECT_EQ(Peak(quiet, 0, quiet.size()), 0);
  EXPECT_NE(silent.back().find("music off"), std::string::npos);

  // And the next start still has it off, on the panel too.
  const auto again = Play("text Settings/Panel/Sound/Text\ntext Settings/Panel/Music/Text\nprefs\n");
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[0], "SOUND OFF");
  EXPECT_EQ(again[1], "MUSIC OFF");
  EXPECT_NE(again[2].find("\"Sound\":0"), std::string::npos) << again[2];
  EXPECT_NE(again[2].find("\"Music\":0"), std::string::npos) << again[2];
}

TEST_F(FeelTest, APauseFreezesTheRunItsTimersAndScoreAndResumingSkipsNothing) {
  const std::string probe = "position Runner\ncount Respawn\ntext ScoreText\nstate RunFlow\n";
  // The same game time in both runs; one of them is paused twice on the way: mid-run, and
  // during the kick's two-second wait.
  auto run = [&](const std::string& pause1, const std::string& pause2) {
    return "tap TapZone\n" + Feed() + "seconds 10\n" + probe + pause1 + "seconds 19.5\nstate RunFlow\n" + pause2 +
           "seconds 1\nstate RunFlow\nseconds 1\nstate RunFlow\n" + probe;
  };
  const std::string resume = "tap PauseScreen/Panel\nframes 2\naudio\n";
  const auto paused = Play(run("pause\nframes 300\naudio\nactive PauseScreen/Panel\n" + probe + resume,
                               "pause\nframes 600\nstate RunFlow\n" + resume));
  ASSERT_EQ(status_, 0);
  ASSERT_EQ(paused.size(), 20u);
  EXPECT_NE(paused[0].substr(paused[0].rfind(' ')), " 0") << "the run had moved on";
  EXPECT_NE(paused[4].find("paused yes"), std::string::npos);
  EXPECT_EQ(paused[5], "true") << "TAP TO RESUME is up";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(paused[6 + i], paused[i]) << "300 paused frames move nothing";
  EXPECT_NE(paused[10].find("paused no"), std::string::npos) << "the tap resumed";
  EXPECT_EQ(paused[11], "Flight");
  EXPECT_EQ(paused[12], "Flight") << "10 s paused while the kicked cubes fly (at most 4 s): it stood still";
  EXPECT_NE(paused[13].find("paused no"), std::string::npos);

  // Without the pauses: the same states at the same game times, the same stack, place and score.
  fs::remove_all(dir_ / "data");
  const auto straight = Play(run("", ""));
  ASSERT_EQ(straight.size(), 11u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(paused[i], straight[i]) << i;
  EXPECT_EQ(paused[11], straight[4]);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(paused[14 + i], straight[5 + i]) << i;
}

TEST_F(FeelTest, TheDragHintShowsOnTheFirstLaunchOnlyAndTheGearLeavesTheRunAlone) {
  const auto first = Play(
      "active Feel/MenuExtras/Hint/Hand\nposition Feel/MenuExtras/Hint/Hand\nframes 24\nposition Feel/MenuExtras/Hint/Hand\n"
      // The gear opens the panel; neither that tap nor the panel's own start the run.
      "tap Feel/MenuExtras/Gear\nframes 3\nactive Settings/Panel\nstate RunFlow\n"
      "tap Settings/Panel/Done\nframes 3\nactive Settings/Panel\nstate RunFlow\n"
      // The shop is drawn beneath the gear and the hand: they step aside while it is open.
      "tap Menu/ShopButton\nframes 3\nactive Feel/MenuExtras/Gear\nactive Feel/MenuExtras/Hint/Hand\n"
      "tap Menu/Shop/Close\nframes 3\nactive Feel/MenuExtras/Gear\nactive Feel/MenuExtras/Hint/Hand\n"
      "tap TapZone\nframes 60\nstate RunFlow\nactive Feel/MenuExtras/Hint/Hand\nactive Feel/MenuExtras/Gear\nprefs\n"
      "reload\nframes 2\nactive Feel/MenuExtras/Hint/Hand\nactive Feel/MenuExtras/Gear\n");
  ASSERT_EQ(status_, 0);
  ASSERT_EQ(first.size(), 17u);
  EXPECT_EQ(first[0], "true") << "the first launch shows the hand";
  EXPECT_NE(first[1], first[2]) << "and the hand moves";
  EXPECT_EQ(first[3], "true");
  EXPECT_EQ(first[4], "Ready");
  EXPECT_EQ(first[5], "false");
  EXPECT_EQ(first[6], "Ready");
  EXPECT_EQ(first[7], "false");
  EXPECT_EQ(first[8], "false");
  EXPECT_EQ(first[9], "true");
  EXPECT_EQ(first[10], "true");
  EXPECT_EQ(first[11], "Running");
  EXPECT_EQ(first[12], "false") << "the run started: the hint goes";
  EXPECT_EQ(first[13], "false") << "and so does the menu's gear";
  EXPECT_NE(first[14].find("\"FirstRunStarted\":1"), std::string::npos) << first[14];
  EXPECT_EQ(first[15], "false") << "the next level shows no hint";
  EXPECT_EQ(first[16], "true") << "but the gear is back on its menu";

  const auto later = Play("active Feel/MenuExtras/Hint/Hand\nactive Feel/MenuExtras/Gear\n");
  EXPECT_EQ(later, (std::vector<std::string>{"false", "true"})) << "nor does the next launch";
}

TEST_F(FeelTest, WaitingForGameTimeWhilePausedIsAnError) {
  const auto lines = Play("pause\nseconds 1\n");
  EXPECT_EQ(status_, 2);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
