#include "backends/sqlite/SqlitePrefs.h"
#include "platform/core/Notice.h"

#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace bd {
namespace {

namespace fs = std::filesystem;

class SqlitePrefsTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ + "/prefs.db";
  }

  // Runs SQL through a connection of its own, as another process would.
  void ExecOutside(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  const bdtest::TempDir tmp_{"bd-prefs"};
  const std::string dir_ = tmp_.path();
  std::string path_;
};

TEST_F(SqlitePrefsTest, ReadsBackWhatWasWritten) {
  auto prefs = SqlitePrefs::Open(path_);
  EXPECT_EQ(prefs->GetInt("Diamsus"), 0);
  EXPECT_FALSE(prefs->HasKey("Diamsus"));

  prefs->SetInt("Diamsus", 3);
  EXPECT_EQ(prefs->GetInt("Diamsus"), 3);
  EXPECT_TRUE(prefs->HasKey("Diamsus"));

  prefs->SetInt("Diamsus", -8);
  EXPECT_EQ(prefs->GetInt("Diamsus"), -8);

  // Zero is a stored value, not an absent key.
  prefs->SetInt("zero", 0);
  EXPECT_TRUE(prefs->HasKey("zero"));
  EXPECT_FALSE(prefs->HasKey("Diamsu"));
}

TEST_F(SqlitePrefsTest, KeepsEveryValueAcrossReopenSortedByKey) {
  const std::map<std::string, int> values = {
      {"b", INT_MAX}, {"a", INT_MIN}, {"Zed", 1}, {"", 5}, {"naïve", -1}, {"a.b c", 2}};
  {
    auto prefs = SqlitePrefs::Open(path_);
    prefs->SetInt("a", 99);  // overwritten below
    for (const auto& [k, v] : values) prefs->SetInt(k, v);
  }
  auto prefs = SqlitePrefs::Open(path_);
  const std::map<std::string, int> all = prefs->All();
  EXPECT_EQ(all, values);
  std::vector<std::string> keys;
  for (const auto& kv : all) keys.push_back(kv.first);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  for (const auto& [k, v] : values) EXPECT_EQ(prefs->GetInt(k), v) << k;
}

// Two objects on one file (two game instances) see each other's committed writes.
TEST_F(SqlitePrefsTest, WritesAreCommittedWhenSetIntReturns) {
  auto writer = SqlitePrefs::Open(path_);
  auto reader = SqlitePrefs::Open(path_);
  writer->SetInt("k", 11);
  EXPECT_EQ(reader->GetInt("k"), 11);
}

TEST_F(SqlitePrefsTest, OpeningSomethingElseThrowsNamingThePath) {
  std::ofstream(path_) << "this is a text file, and long enough to have a header of some sort....."
                          "..........................................................";
  try {
    SqlitePrefs::Open(path_);
    FAIL() << "no StorageError";
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find(path_), std::string::npos) << e.what();
  }

  const std::string inMissingDir = dir_ + "/none/prefs.db";
  try {
    SqlitePrefs::Open(inMissingDir);
    FAIL() << "no StorageError";
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find(inMissingDir), std::string::npos) << e.what();
  }
}

// The table vanishing under a live store stands for any failure of the file: a write that cannot
// be stored is logged, told to the player once, read back as written, and stored with the next
// write that can be; nothing throws into the game.
TEST_F(SqlitePrefsTest, AFailedWriteIsKeptAndStoredWithTheNextWrite) {
  Notice::Reset();
  auto prefs = SqlitePrefs::Open(path_);
  prefs->SetInt("k", 4);
  ExecOutside("DROP TABLE prefs");

  LogCapture log;
  EXPECT_NO_THROW(prefs->SetInt("k", 5));
  EXPECT_TRUE(log.ContainsPrefix("prefs: cannot write k=5 to ")) << log.lines().front();
  EXPECT_TRUE(log.ContainsPrefix("notice: Progress can't be saved: "));
  EXPECT_EQ(prefs->GetInt("k"), 5);
  EXPECT_TRUE(prefs->HasKey("k"));
  EXPECT_EQ(prefs->unsavedCount(), 1u);
  prefs->SetInt("j", 1);  // fails too, and tells nothing new
  EXPECT_EQ(Notice::Take().rfind("Progress can't be saved: ", 0), 0u);
  EXPECT_EQ(Notice::Take(), "");

  ExecOutside("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
  prefs->SetInt("m", 2);
  EXPECT_EQ(prefs->unsavedCount(), 0u);
  auto reopened = SqlitePrefs::Open(path_);
  EXPECT_EQ(reopened->All(), (std::map<std::string, int>{{"j", 1}, {"k", 5}, {"m", 2}}));
  Notice::Reset();
}

TEST_F(SqlitePrefsTest, ATransactionIsStoredWholeOrNotAtAll) {
  auto prefs = SqlitePrefs::Open(path_);
  auto other = SqlitePrefs::Open(path_);
  prefs->SetInt("a", 1);
  {
    PrefsTransaction t(*prefs);
    prefs->SetInt("a", 2);
    prefs->SetInt("b", 3);
    EXPECT_EQ(prefs->GetInt("a"), 2) << "read back inside the transaction";
    EXPECT_EQ(other->GetInt("a"), 1) << "not stored before the commit";
    EXPECT_FALSE(other->HasKey("b"));
    EXPECT_TRUE(t.Commit());
  }
  EXPECT_EQ(other->All(), (std::map<std::string, int>{{"a", 2}, {"b", 3}}));
  {
    PrefsTransaction t(*prefs);
    prefs->SetInt("a", 9);
  }  // rolled back
  EXPECT_EQ(prefs->GetInt("a"), 2);
  EXPECT_EQ(other->GetInt("a"), 2);
}

}  // namespace
}  // namespace bd
