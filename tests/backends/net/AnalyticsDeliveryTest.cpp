// The built game delivering its progression events to a real analytics server of the test's own:
// the bot plays, the server may stop and start again, the game may be killed in the middle of a
// post, and still every event is in the table exactly once and nothing is left on the device.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "backends/net/LocalAnalyticsServer.h"
#include "backends/sqlite/SqliteAnalytics.h"
#include "support/DriverScript.h"
#include "support/TempDir.h"

namespace bdtest {
namespace {

using Counts = std::map<std::string, int>;  // "Level 3 Complete" -> how many

/// One install: its data directory and what its bot reported playing.
struct Install {
  TempDir dir{"bd-install"};
  Counts played;
  int events = 0;
};

std::string Quiet() { return " 2>/dev/null"; }

/// Plays `levels` levels with the bot and adds what it reported to `install.played`: each
/// attempt is a Start and then a Complete or a Fail of that level.
void Play(Install& install, int levels, int seed, const std::string& url) {
  const ProgramRun run = RunBurrowdash("--headless --autoplay --levels " + std::to_string(levels) +
                                       " --skill 0.55 --seed " + std::to_string(seed) + " --data-dir " +
                                       install.dir.path() + (url.empty() ? "" : " --analytics-url " + url) + Quiet());
  ASSERT_EQ(run.status, 0) << run.out;
  for (const std::string& line : run.Lines()) {
    const auto j = nlohmann::json::parse(line);
    const std::string level = "Level " + std::to_string(j["level"].get<int>());
    ++install.played[level + " Start"];
    ++install.played[level + (j["result"] == "win" ? " Complete" : " Fail")];
    install.events += 2;
  }
}

int OutboxSize(const Install& install) {
  const ProgramRun run = RunBurrowdash("events --data-dir " + install.dir.path() + Quiet());
  EXPECT_EQ(run.status, 0);
  return int(run.Lines().size());
}

std::string InstallId(const Install& install) {
  return bd::SqliteAnalytics::ReadInstall(install.dir.File("analytics.db"));
}

/// What the table holds for one install, counted once per event id (FINAL).
Counts Delivered(LocalAnalyticsServer& server, const std::string& install) {
  const std::string tsv = server.Query(
      "SELECT level, status, count() FROM events FINAL WHERE install_id = '" + install +
      "' GROUP BY level, status FORMAT TabSeparated");
  EXPECT_EQ(server.error(), "");
  Counts counts;
  std::istringstream in(tsv);
  std::string level, status;
  int n;
  while (std::getline(in, level, '\t') && std::getline(in, status, '\t') && in >> n) {
    in.ignore(1);
    counts[level + " " + status] = n;
  }
  return counts;
}

/// Every event counted once: as many rows after FINAL as distinct ids, and as many as played.
void ExpectEachEventOnce(LocalAnalyticsServer& server, const std::vector<Install*>& installs) {
  int played = 0;
  for (Install* i : installs) {
    SCOPED_TRACE(i->dir.path());
    played += i->events;
    EXPECT_EQ(OutboxSize(*i), 0) << "nothing left on the device";
    EXPECT_EQ(Delivered(server, InstallId(*i)), i->played);
  }
  const std::string row = server.Query("SELECT count(), uniqExact(event_id) FROM events FINAL FORMAT TabSeparated");
  EXPECT_EQ(row, std::to_string(played) + "\t" + std::to_string(played) + "\n");
}

class AnalyticsDeliveryTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = LocalAnalyticsServer::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(server.Start()) << server.error();
  }
  LocalAnalyticsServer server;
};

TEST_F(AnalyticsDeliveryTest, ThreeInstallsPlayingTwentyLevelsLandEveryEventOnce) {
  Install installs[3];
  for (int i = 0; i < 3; ++i) Play(installs[i], 20, 101 + i, server.url());
  ExpectEachEventOnce(server, {&installs[0], &installs[1], &installs[2]});
}

TEST_F(AnalyticsDeliveryTest, AStoppedServerAndKilledGamesLoseNothingAndCountNothingTwice) {
  Install installs[3];
  // Small batches, so that the kills below land among many posts.
  for (Install& i : installs) {
    std::ofstream(i.dir.File("analytics.json")) << R"({"url": ")" << server.url() << R"(", "maxBatch": 4})";
  }
  // The server goes down while the first install plays (a crash, not a shutdown) and stays down
  // while the others play: their events wait in the outboxes.
  std::thread outage([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    server.Stop(/*hard=*/true);
  });
  Play(installs[0], 20, 201, "");
  outage.join();
  Play(installs[1], 20, 202, "");
  Play(installs[2], 20, 203, "");
  ASSERT_TRUE(server.Start()) << server.error();

  // Several dozen starts, each killed at a random moment while its waiting events go out: just
  // after the server has taken one of its posts, so that the kill falls among the next ones (in
  // the middle of a request, or between the server's answer and the removal from the outbox).
  // They play an empty scene: a level's scene records a Start of its own as it loads, and the
  // events to find are exactly the bot's.
  for (Install& i : installs) {
    std::ofstream(i.dir.File("analytics.json")) << R"({"url": ")" << server.url() << R"(", "maxBatch": 1})";
  }
  const TempDir scenes{"bd-scene"};
  const std::string empty = scenes.File("empty.yaml");
  std::ofstream(empty) << "objects: []\n";
  auto inserted = [&] { return std::atoi(server.Query("SELECT count() FROM events").c_str()); };
  std::mt19937 rng(7);
  int kills = 0, killsWhilePosting = 0;
  for (int k = 0; k < 150 && kills < 60; ++k) {
    Install& i = installs[k % 3];
    if (OutboxSize(i) == 0) continue;
    // A driver waiting for its script: the sender works through the outbox meanwhile.
    int script[2];
    ASSERT_EQ(::pipe(script), 0);
    const int before = inserted();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(script[0], 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::close(script[1]);
      ::execl(BURROWDASH_BINARY, BURROWDASH_BINARY, "--headless", "--script", "-", "--scene", empty.c_str(),
              "--data-dir", i.dir.path().c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(script[0]);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (inserted() == before && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (inserted() != before) ++killsWhilePosting;
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 1000)(rng)));
    ::kill(pid, SIGKILL);
    ++kills;
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(script[1]);
  }
  EXPECT_GE(killsWhilePosting, 24) << "several dozen kills among the posts";
  std::cout << "analytics delivery: " << kills << " kills, " << killsWhilePosting
            << " of them while posting; rows inserted " << inserted() << " for "
            << installs[0].events + installs[1].events + installs[2].events << " events\n";

  // A last, calm start of each delivers what is left.
  for (Install& i : installs) {
    const ProgramRun run = RunBurrowdash("--headless --script - --scene " + empty + " --data-dir " + i.dir.path() +
                                         " </dev/null" + Quiet());
    ASSERT_EQ(run.status, 0);
  }
  ExpectEachEventOnce(server, {&installs[0], &installs[1], &installs[2]});
}

}  // namespace
}  // namespace bdtest
