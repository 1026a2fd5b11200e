#include "backends/sqlite/SqliteAnalytics.h"

#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace bd {
namespace {

namespace fs = std::filesystem;

class SqliteAnalyticsTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ + "/events.db";
  }

  // Gives seconds since the epoch as a double, the same scale as an event's time, so that the two
  // can be compared directly.
  static double Now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
  }

  // The order of these members matters: dir_ is initialised from tmp_, and tmp_ is destroyed after
  // the strings that name its files.
  const bdtest::TempDir tmp_{"bd-analytics"};
  const std::string dir_ = tmp_.path();
  std::string path_;
};

TEST_F(SqliteAnalyticsTest, EventsRoundTripWithTheirStamp) {
  const double before = Now();
  std::string session;
  {
    // The object lives only inside this block, so it is closed before the upper time bound is
    // taken and the file is read. Its session id is copied out first for the comparison below.
    auto a = SqliteAnalytics::Open(path_, "1.2.3");
    session = a->session();
    a->Initialize();
    EXPECT_TRUE(a->initialized());
    a->Progression(ProgressionStatus::Start, "Level_01");
    a->Progression(ProgressionStatus::Fail, "Level_01", 0);
    a->Progression(ProgressionStatus::Complete, "Level_01", -17);
  }
  const double after = Now();

  const auto events = SqliteAnalytics::ReadAll(path_);
  ASSERT_EQ(events.size(), 3u);
  // The scores separate "none" from zero: Start is recorded without a score and must come back as
  // nullopt, while Fail's 0 must come back as 0.
  const struct {
    ProgressionStatus status;
    std::optional<int> score;
  } expected[] = {{ProgressionStatus::Start, std::nullopt},
                  {ProgressionStatus::Fail, 0},
                  {ProgressionStatus::Complete, -17}};
  double last = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].status, expected[i].status);
    EXPECT_EQ(events[i].score, expected[i].score);
    EXPECT_EQ(events[i].progression, "Level_01");
    EXPECT_EQ(events[i].build, "1.2.3");
    EXPECT_EQ(events[i].session, session);
    EXPECT_GE(events[i].time, before);
    EXPECT_LE(events[i].time, after);
    // Equal stamps are accepted, because two events may be recorded within one tick of the clock.
    EXPECT_GE(events[i].time, last);
    last = events[i].time;
  }
}

TEST_F(SqliteAnalyticsTest, EachObjectHasItsOwnSessionId) {
  auto a = SqliteAnalytics::Open(path_, "b");
  auto b = SqliteAnalytics::Open(path_, "b");
  for (const std::string& s : {a->session(), b->session()}) {
    EXPECT_EQ(s.size(), 16u);
    EXPECT_EQ(s.find_first_not_of("0123456789abcdef"), std::string::npos) << s;
  }
  EXPECT_NE(a->session(), b->session());

  a->Progression(ProgressionStatus::Start, "one");
  b->Progression(ProgressionStatus::Start, "two");
  // Both objects are still open here, so this also checks that events of two writers on one file
  // are visible to a reader, in the order they were recorded.
  const auto events = SqliteAnalytics::ReadAll(path_);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].session, a->session());
  EXPECT_EQ(events[1].session, b->session());
}

TEST_F(SqliteAnalyticsTest, KeepsOnlyTheNewestEventsAcrossReopen) {
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& e : SqliteAnalytics::ReadAll(path_)) out.push_back(e.progression);
    return out;
  };
  {
    // The last argument is the number of events to keep. Three events stay below 4 and are all
    // kept; after ten, e0 to e5 are gone and e6 to e9 remain.
    auto a = SqliteAnalytics::Open(path_, "b", 4);
    for (int i = 0; i < 3; ++i) a->Progression(ProgressionStatus::Start, "e" + std::to_string(i));
    EXPECT_EQ(names(), (std::vector<std::string>{"e0", "e1", "e2"}));
    for (int i = 3; i < 10; ++i) a->Progression(ProgressionStatus::Start, "e" + std::to_string(i));
    EXPECT_EQ(names(), (std::vector<std::string>{"e6", "e7", "e8", "e9"}));
  }
  auto again = SqliteAnalytics::Open(path_, "b", 4);
  // The four events kept from the first object count towards the limit of the second, so adding
  // e10 pushes out e6.
  again->Progression(ProgressionStatus::Complete, "e10", 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"e7", "e8", "e9", "e10"}));
}

// The page's sender has no connection of its own: it reads and removes through the game's, between
// the game's own writes, and an answer for a batch taken before the player emptied the outbox must
// not remove what was recorded after.
TEST_F(SqliteAnalyticsTest, TheOutboxOnTheGamesConnectionReadsAndRemovesBetweenItsWrites) {
  auto a = SqliteAnalytics::Open(path_, "b");
  auto reader = a->OutboxOnThisConnection();
  auto names = [&](int limit) {
    std::vector<std::string> out;
    for (const auto& e : reader->Oldest(limit)) out.push_back(e.event.progression);
    return out;
  };
  for (int i = 0; i < 5; ++i) a->Progression(ProgressionStatus::Start, "e" + std::to_string(i));
  const auto batch = reader->Oldest(3);
  ASSERT_EQ(batch.size(), 3u);
  EXPECT_EQ(batch[0].event.install, a->install());
  a->Progression(ProgressionStatus::Fail, "e5");  // recorded while the batch is out
  reader->RemoveThrough(batch.back().row);
  EXPECT_EQ(reader->Count(), 3);
  EXPECT_EQ(names(10), (std::vector<std::string>{"e3", "e4", "e5"}));

  const int64_t lateRow = reader->Oldest(10).back().row;  // a batch whose answer comes late
  a->SetSharing(false);
  EXPECT_EQ(reader->Count(), 0);
  a->SetSharing(true);
  a->Progression(ProgressionStatus::Start, "after");
  reader->RemoveThrough(lateRow);
  EXPECT_EQ(names(10), (std::vector<std::string>{"after"}));
  EXPECT_EQ(SqliteAnalytics::ReadAll(path_).size(), 1u) << "the game's own view agrees";
}

TEST_F(SqliteAnalyticsTest, ReadingAMissingOutboxCreatesNothing) {
  EXPECT_TRUE(SqliteAnalytics::ReadAll(path_).empty());
  // Opening an SQLite file in its default mode would create it, so the directory is checked as
  // well as the result.
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(SqliteAnalyticsTest, SomethingElseInPlaceThrowsNamingThePath) {
  std::ofstream(path_) << std::string(200, '#');
  // The unary plus turns each lambda into a plain function pointer. Both then have one type, which
  // the braced list needs.
  for (auto attempt : {+[](const std::string& p) { SqliteAnalytics::Open(p, "b"); },
                       +[](const std::string& p) { SqliteAnalytics::ReadAll(p); }}) {
    try {
      attempt(path_);
      // ADD_FAILURE does not return from the test as FAIL would, so the second entry point is
      // still tried.
      ADD_FAILURE() << "no StorageError";
    } catch (const StorageError& e) {
      EXPECT_NE(std::string(e.what()).find(path_), std::string::npos) << e.what();
    }
  }
}

TEST_F(SqliteAnalyticsTest, AFailedRecordLogsOneLineAndLeavesTheOutboxUsable) {
  auto a = SqliteAnalytics::Open(path_, "b");
  {
    // The trigger is stored in the database file, so it also acts on the connection that `a`
    // already holds, after this one is closed.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    // Refuses inserts of one name only, so a failure mid-transaction can be made on demand.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON outbox "
                           "WHEN NEW.progression = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  LogCapture log;
  EXPECT_NO_THROW(a->Progression(ProgressionStatus::Start, "bad"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.ContainsPrefix("analytics: cannot record \"bad\"")) << log.lines().front();

  // The failed transaction was rolled back, so the next event goes through.
  a->Progression(ProgressionStatus::Start, "good");
  // Still one line in total: the successful event adds nothing to the log.
  EXPECT_EQ(log.lines().size(), 1u);
  const auto events = SqliteAnalytics::ReadAll(path_);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].progression, "good");
}

}  // namespace
}  // namespace bd
