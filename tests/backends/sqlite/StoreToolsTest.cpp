// `burrowdash prefs` and `burrowdash events` read the stores as they are: they never write a byte
// to them or beside them (an empty store that the game's next start would restore from its
// backup must stay empty), and anything wrong with a file is a clear message and exit status 1,
// never an abort or a hang.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "backends/sqlite/SqliteAnalytics.h"
#include "backends/sqlite/SqliteDatabase.h"
#include "backends/sqlite/SqlitePrefs.h"
#include "support/DriverScript.h"
#include "support/TempDir.h"

namespace bd {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file in `dir` with its bytes (a directory or FIFO by its kind alone).
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    out[name] = e.is_regular_file() ? Slurp(e.path().string()) : e.is_directory() ? "<dir>" : "<other>";
  }
  return out;
}

bdtest::ProgramRun Tool(const std::string& tool, const std::string& data) {
  // A hang would show as the timeout's status 124.
  return bdtest::RunBurrowdash(tool + " --data-dir " + data + " 2>&1", "timeout 20");
}

TEST(StoreToolsTest, ADamagedEmptyForeignOrOddStoreIsToldWithExitOneAndLeftAsItWas) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    const char* said;
  };
  const Case cases[] = {
      {"garbage", [](const std::string& p) { std::ofstream(p) << std::string(9000, 'g'); }, "is not a database"},
      {"empty", [](const std::string& p) { std::ofstream(p).close(); }, "is empty (0 bytes), not a store"},
      {"a page overwritten",
       [](const std::string& p) {
         {
           SqliteDatabase db(p, SqliteDatabase::Mode::ReadWriteCreate);
           db.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER);"
                   "CREATE TABLE outbox(id INTEGER PRIMARY KEY, time, session, build, status, progression, score);"
                   "INSERT INTO prefs VALUES('Diamsus', 5)");
         }
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(4096 + 8);
         f << std::string(300, '\xff');
       },
       "is damaged"},
      {"another program's database",
       [](const std::string& p) { SqliteDatabase(p, SqliteDatabase::Mode::ReadWriteCreate).Exec("CREATE TABLE notes(t)"); },
       "is not a"},
      {"a directory", [](const std::string& p) { fs::create_directory(p); }, "is a directory, not a store"},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO, not a store"},
  };
  for (const char* tool : {"prefs", "events"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << tool << ", " << c.what);
      bdtest::TempDir data;
      const std::string path = data.File(std::string(tool) == "prefs" ? "prefs.db" : "analytics.db");
      c.make(path);
      const auto before = Snapshot(data.path());
      const bdtest::ProgramRun run = Tool(tool, data.path());
      EXPECT_EQ(run.status, 1) << run.out;
      EXPECT_NE(run.out.find("burrowdash " + std::string(tool) + ": \"" + path + "\" " + c.said), std::string::npos)
          << run.out;
      EXPECT_EQ(run.out.find("terminate"), std::string::npos) << run.out;
      EXPECT_EQ(Snapshot(data.path()), before) << "nothing written, created or converted";
    }
  }
}

// A store as the game leaves it (its log holding the newest writes while it plays) and one in a
// plain journal (as a copied backup is) are both read whole, and neither is touched.
TEST(StoreToolsTest, StoresAreReadWithoutBeingConverted) {
  bdtest::TempDir data;
  const std::string path = data.File("prefs.db");
  auto playing = SqlitePrefs::Open(path);
  playing->SetInt("Diamsus", 77);
  playing->SetInt("Kicklvl", 2);
  ASSERT_GT(fs::file_size(path + "-wal"), 0u) << "the newest writes are in the log";
  const std::string storeBefore = Slurp(path);
  bdtest::ProgramRun run = Tool("prefs", data.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "{\"Diamsus\":77,\"Kicklvl\":2}\n");
  EXPECT_EQ(Slurp(path), storeBefore);
  playing.reset();

  // The plain-journal copy stays in its mode: no log appears beside it.
  bdtest::TempDir copy;
  ASSERT_NO_THROW(fs::copy_file(path, copy.File("prefs.db")));
  {
    SqliteDatabase db(copy.File("prefs.db"), SqliteDatabase::Mode::ReadWriteCreate);
    ASSERT_EQ(db.QueryText("PRAGMA journal_mode=DELETE"), "delete");
  }
  const auto before = Snapshot(copy.path());
  run = Tool("prefs", copy.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "{\"Diamsus\":77,\"Kicklvl\":2}\n");
  EXPECT_EQ(Snapshot(copy.path()), before);

  // The outbox likewise, while the game still has it open.
  auto outbox = SqliteAnalytics::Open(data.File("analytics.db"), "test");
  outbox->Progression(ProgressionStatus::Complete, "Level 3", 120);
  const std::string outboxBefore = Slurp(data.File("analytics.db"));
  run = Tool("events", data.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("\"progression\":\"Level 3\""), std::string::npos) << run.out;
  EXPECT_EQ(Slurp(data.File("analytics.db")), outboxBefore);
}

}  // namespace
}  // namespace bd
