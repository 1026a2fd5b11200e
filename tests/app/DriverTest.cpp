// The game as a user runs it: the built binary, a data directory of its own, and a driver script
// on standard input. Each run groups several checks, since every start loads the level scene.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "progress/Player.h"
#include "support/TempDir.h"

namespace bd {
namespace {

namespace fs = std::filesystem;
using bdtest::TempDir;

struct RunResult {
  std::string out, err;
  int status = -1;  // the exit status, or -1 when the process did not exit normally
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the game with `args`, feeding `input` on stdin. Output goes through files, so neither
// side can block on a full pipe.
RunResult RunGame(const std::vector<std::string>& args, const std::string& input = "") {
  // The captures live in a directory of their own, so they don't show up in the data directory a
  // test inspects.
  const TempDir io;
  const std::string outPath = io.File("out"), errPath = io.File("err");
  int in[2];
  if (::pipe(in) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit leaves the forked copy at once, without running the test program's exit handlers or
    // flushing stdio buffers copied from the parent. The same status, 127, serves when execv
    // returns, which it does only on failure.
    if (out < 0 || err < 0) ::_exit(127);
    ::dup2(in[0], 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(in[0]);
    ::close(in[1]);
    // The pointers borrow the strings in args, which outlive the call to execv; the list must end
    // in a null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(BURROWDASH_BINARY));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(BURROWDASH_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  // Scripts are far smaller than a pipe's buffer.
  const bool wrote = ::write(in[1], input.data(), input.size()) == ssize_t(input.size());
  ::close(in[1]);
  // Both pipe ends are closed here by now, so a child reading to the end of its script sees end of
  // file. Waiting with in[1] still open would leave the child waiting for input and the parent for
  // the child.
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  // Checked only after waitpid, so a failed write doesn't leave an unreaped child behind.
  if (!wrote) throw std::runtime_error("could not feed the script");
  RunResult r;
  r.out = Slurp(outPath);
  r.err = Slurp(errPath);
  // A child killed by a signal gives -1, which matches neither the 0 nor the 2 that the tests
  // expect.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return r;
}

// Feeds the script through stdin, which is what the - after --script selects. Extra options go
// last, and without --log among them the debug log shares stderr with the error messages.
RunResult RunScript(const std::string& dataDir, const std::string& script,
                    std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--headless", "--data-dir", dataDir, "--script", "-"};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunGame(args, script);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  const std::string s = Slurp(path);
  return {s.begin(), s.end()};
}

// The stored progress as the driver prints it, less the install seed an unseeded run draws.
std::string WithoutInstallSeed(const std::string& out) {
  return std::regex_replace(out, std::regex(R"("InstallSeed":[0-9]+,)"), "");
}

TEST(DriverTest, FirstLaunchOnAnEmptyDataDirectory) {
  const TempDir data;
  const RunResult r = RunScript(data.path(), R"(# what a new player sees
prefs
text StartLevelText
text EndLevelText
text EndLevel2
text KickTxt2
text KickTxtgris2
text KickTextgris
field GameStatus GameStatus Diamsus
active Runner/Model/BTP
quit
text StartLevelText
)");
  ASSERT_EQ(r.status, 0) << r.err;
  // Only query answers reach stdout; the debug log went to stderr. Beside the hub's two keys the
  // level plan has drawn the install's layout seed (unseeded run: any value).
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(^\{"InstallSeed":[1-9][0-9]*,)"))) << r.out;
  EXPECT_EQ(WithoutInstallSeed(r.out), "{\"Kicklvl\":1,\"SkinsChoose\":1}\n1\n2\n1\nLVL 1\nLVL 1\n500\n0\ntrue\n");
  const auto errLines = Lines(r.err);
  EXPECT_NE(std::find(errLines.begin(), errLines.end(), "important1"), errLines.end()) << r.err;

  const std::vector<uint8_t> file = FileBytes(data.File("Burrowdash.dat"));
  ASSERT_GE(file.size(), 23u);
  const size_t n = file.size() - 56;  // the library name with its length prefix
  ASSERT_EQ(size_t(file[22]) + 1, n) << "a one-byte length prefix";
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + long(22 + n), file.end()),
            (std::vector<uint8_t>{0x05, 0x01, 0x00, 0x00, 0x00, 0x06, 0x50, 0x6C, 0x61, 0x79, 0x65, 0x72,
                                  0x01, 0x00, 0x00, 0x00, 0x06, 0x5F, 0x6C, 0x65, 0x76, 0x65, 0x6C, 0x00,
                                  0x08, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0B}));
}

TEST(DriverTest, CompletingALevelThenStartingAgain) {
  const TempDir data;
  const std::string log = data.File("debug.log");
  const RunResult r = RunScript(data.path(), R"(
call Level saveLevelPlusUn
text StartLevelText
reload
text StartLevelText
text EndLevelText
text EndLevel2
call GameStatus GAStart
)", {"--log", log});
  ASSERT_EQ(r.status, 0) << r.err;
  // The first 1 is read after saveLevelPlusUn: the label shows the new level only once the scene
  // reloads. Then the start label reads 2, and the end labels 3 and 2.
  EXPECT_EQ(r.out, "1\n2\n3\n2\n");
  EXPECT_EQ(r.err, "");  // the log went to the file
  const auto logLines = Lines(Slurp(log));
  EXPECT_NE(std::find(logLines.begin(), logLines.end(), "level : 2"), logLines.end()) << Slurp(log);

  const RunResult events = RunGame({"events", "--data-dir", data.path()});
  ASSERT_EQ(events.status, 0) << events.err;
  // The flow reports each level start (level 1, then level 2 after the reload), then the call.
  const auto lines = Lines(events.out);
  ASSERT_EQ(lines.size(), 3u) << events.out;
  EXPECT_EQ(nlohmann::json::parse(lines[0]).at("progression"), "Level 1");
  for (size_t i = 1; i < 3; ++i) {
    const auto event = nlohmann::json::parse(lines[i]);
    EXPECT_EQ(event.at("progression"), "Level 2");
    EXPECT_EQ(event.at("status"), "Start");
    EXPECT_FALSE(event.contains("score"));
  }

  // A later launch starts where the player left off.
  const RunResult again = RunScript(data.path(), "text StartLevelText\n");
  EXPECT_EQ(again.out, "2\n");
}

// Diamonds come in through the counter, are committed, and buy a kick level, then skins; the
// same seed buys the same skins in the same order.
TEST(DriverTest, SpendingDiamondsThroughTheScene) {
  const std::string script = R"(
call DiamsText ScoreDiamsouInc 300
call DiamsText ScoreDiamsouFin 200
call DiamsText SaveDiams
call GameStatus SaveKicklvl
prefs
text KickTxt2
text KickTextgris
text DiamsText
call GameStatus SaveKicklvl
prefs
call DiamsText ScoreDiamsouInc 5000
call DiamsText SaveDiams
tap Menu/ShopButton
frames 2
call GameStatus ActDesacShop
active BuyButton
active CantBuyButton
call GameStatus BuyNewSkin
call GameStatus ActDesacShop
active BuyButton
active CantBuyButton
field GameStatus GameStatus Diamsus
text DiamsText
prefs
call DiamsText ScoreDiamsouInc 15000
call DiamsText SaveDiams
call GameStatus BuyNewSkin
call GameStatus ActDesacShop
prefs
call GameStatus BuyNewSkin
call GameStatus ActDesacShop
prefs
call GameStatus BuyNewSkin
call GameStatus ActDesacShop
prefs
)";
  std::string firstOut;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const TempDir data;
    const RunResult r = RunScript(data.path(), script, {"--seed", "99"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 15u) << r.out;
    EXPECT_EQ(lines[0], R"({"Diamsus":0,"InstallSeed":99,"Kicklvl":2,"SkinsChoose":1})");
    EXPECT_EQ(lines[1], "LVL 2");
    EXPECT_EQ(lines[2], "700");
    EXPECT_EQ(lines[3], "0");
    EXPECT_EQ(lines[4], lines[0]);  // 0 of 700: nothing bought
    EXPECT_EQ(lines[5], "true");
    EXPECT_EQ(lines[6], "false");
    EXPECT_EQ(lines[7], "false");
    EXPECT_EQ(lines[8], "true");
    EXPECT_EQ(lines[9], "0");
    EXPECT_EQ(lines[10], "0");
    const auto store = nlohmann::json::parse(lines[11]);
    int skinsOwned = 0;
    for (const auto& [key, value] : store.items()) {
      if (key.ends_with("ax")) skinsOwned += value == 1;
    }
    EXPECT_EQ(skinsOwned, 1) << lines[11];
    EXPECT_EQ(store.size(), 5u) << lines[11];  // with the install seed
    EXPECT_EQ(nlohmann::json::parse(lines[14]).size(), 8u) << lines[14];  // three more skins
    if (run == 0) {
      firstOut = r.out;
    } else {
      EXPECT_EQ(r.out, firstOut);
    }
  }
}

TEST(DriverTest, InspectionCommandsReadTheFogBodiesMachinesAndSwitchComponents) {
  const TempDir data;
  const RunResult r = RunScript(data.path(), R"(frames 2
fog
enabled Level colorChange1
enable Level colorChange1 true
enabled Level colorChange1
velocity Runner
lasthit RunFlow
enable Level colorChange1 maybe
)");
  EXPECT_EQ(r.status, 2);
  // The sky blue of every level, switch off then on, a kinematic runner at rest, no ray cast yet.
  EXPECT_EQ(r.out, "57 171 255 100\nfalse\ntrue\n0 0 0\nnone\n");
  // The debug log isn't redirected here and shares stderr, so the message is searched for rather
  // than expected at the start.
  EXPECT_NE(r.err.find("stdin:8: enable takes true or false, not \"maybe\""), std::string::npos) << r.err;
}

TEST(DriverTest, BadScriptLinesStopWithTheirLineNumber) {
  struct Case {
    const char* script;
    int line;
    const char* message;  // part of what follows "stdin:LINE: "
  };
  // Comment and blank lines count towards the number: the second case's bad line is the 4th, after
  // one comment, one blank line and one query.
  const Case cases[] = {
      {"text KickTxt2\njump\ntext KickTxt2\n", 2, "unknown command \"jump\""},
      {"# a comment\n\ntext KickTxt2\ntext NoSuchObject\ntext KickTxt2\n", 4, "NoSuchObject"},
      {"text KickTxt2\ncall GameStatus Fly\ntext KickTxt2\n", 2, "Fly"},
      {"text KickTxt2\ncall DiamsText ScoreDiamsouInc\ntext KickTxt2\n", 2, "ScoreDiamsouInc"},
      {"text KickTxt2\ncall GameStatus SaveKicklvl 3\ntext KickTxt2\n", 2, "SaveKicklvl"},
      {"text KickTxt2\ncall DiamsText ScoreDiamsouInc abc\ntext KickTxt2\n", 2, "abc"},
      {"text KickTxt2\ncall DiamsText ScoreDiamsouInc 5 6\ntext KickTxt2\n", 2, "usage"},
      {"text KickTxt2\nframes -1\ntext KickTxt2\n", 2, "negative"},
      {"text KickTxt2\nframes +1\ntext KickTxt2\n", 2, "N must be a whole number, not \"+1\""},
      {"text KickTxt2\ntext Canvas/KickTxt2/\ntext KickTxt2\n", 2,
       "\"Canvas/KickTxt2/\" is not an object path (it ends with '/')"},
      {"text KickTxt2\nframes\ntext KickTxt2\n", 2, "usage"},
      {"text KickTxt2\nfield GameStatus GameStatus Kicklevel\ntext KickTxt2\n", 2, "Kicklevel"},
      {"text KickTxt2\nfield GameStatus Hub Diamsus\ntext KickTxt2\n", 2, "Hub"},
      {"text KickTxt2\ntext \"KickTxt2\ntext KickTxt2\n", 2, "quote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const TempDir data;
    // With the debug log sent to a file, stderr holds just the error, which is what lets the
    // checks below demand its prefix and a single line.
    const RunResult r = RunScript(data.path(), c.script, {"--log", data.File("debug.log")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "LVL 1\n");  // the line before ran; nothing after the failing one did
    const std::string prefix = "stdin:" + std::to_string(c.line) + ": ";
    ASSERT_TRUE(r.err.starts_with(prefix)) << r.err;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(DriverTest, AScriptFileIsNamedInItsErrors) {
  const TempDir data;
  const std::string script = data.File("shop.txt");
  std::ofstream(script) << "prefs\n\ncall GameStatus BuyAll\n";
  const RunResult r = RunGame({"--headless", "--data-dir", data.path(), "--script", script, "--log", data.File("log")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(WithoutInstallSeed(r.out), "{\"Kicklvl\":1,\"SkinsChoose\":1}\n");
  EXPECT_TRUE(r.err.starts_with(script + ":3: ")) << r.err;
}

TEST(DriverTest, ReadingThePrefsOrEventsCreatesNothing) {
  const TempDir data;
  const RunResult prefs = RunGame({"prefs", "--data-dir", data.path()});
  EXPECT_EQ(prefs.status, 0) << prefs.err;
  EXPECT_EQ(prefs.out, "{}\n");
  const RunResult events = RunGame({"events", "--data-dir", data.path()});
  EXPECT_EQ(events.status, 0) << events.err;
  EXPECT_EQ(events.out, "");
  EXPECT_TRUE(fs::is_empty(data.path()));

  // A directory that isn't there reads as an empty store and isn't created by the read.
  const std::string missing = data.File("not-yet");
  EXPECT_EQ(RunGame({"prefs", "--data-dir", missing}).out, "{}\n");
  EXPECT_FALSE(fs::exists(missing));
}

TEST(DriverTest, ATimedRunPrintsOnlyItsSummary) {
  const TempDir data;
  // No --script is given, so no query can print and the single line must be the summary.
  const RunResult r = RunGame({"--headless", "--data-dir", data.path(), "--seconds", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out;
  EXPECT_NE(lines[0].find("level 1"), std::string::npos) << lines[0];
  // The save file appears even though no script command changed anything.
  EXPECT_TRUE(fs::exists(data.File("Burrowdash.dat")));
}

}  // namespace
}  // namespace bd
