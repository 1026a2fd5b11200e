// Kills aimed inside purchases: whatever moment a purchase is killed at, the store holds the
// state before it or the state after it, never one write of the two (a kick level without its
// price paid, a skin without its price, or a price paid for nothing).

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "backends/sqlite/SqlitePrefs.h"
#include "progress/GameStatus.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

constexpr int kStart = 100000;
const char* const kSkinKeys[] = {"VOLax", "FLICax", "OLEax", "SUITax", "PRISONax", "BOXax", "FLOXax", "SURPRISEax"};

/// What was spent, by what is owned: each kick level above 1 and each skin has its fixed price.
int Spent(std::map<std::string, int> store) {
  int spent = 0;
  for (int level = 1; level < store["Kicklvl"] && level <= 10; ++level) spent += GameStatus::kKickPrices[level - 1];
  for (const char* key : kSkinKeys) spent += store[key] == 1 ? 5000 : 0;
  return spent;
}

/// A store that kills its process at its `killAt`-th write or commit (counting from 1), before
/// passing it on: a kill at each step of a purchase, deterministically.
class KillingPrefs : public bd::Prefs {
 public:
  KillingPrefs(bd::Prefs& inner, int killAt) : inner_(inner), killAt_(killAt) {}
  int GetInt(std::string_view key) override { return inner_.GetInt(key); }
  void SetInt(std::string_view key, int value) override {
    Step();
    inner_.SetInt(key, value);
  }
  bool HasKey(std::string_view key) override { return inner_.HasKey(key); }
  std::map<std::string, int> All() override { return inner_.All(); }
  void Begin() override { inner_.Begin(); }
  bool Commit() override {
    Step();
    const bool ok = inner_.Commit();
    Step();  // just after the commit
    return ok;
  }
  void Rollback() override { inner_.Rollback(); }
  void Backup() override { inner_.Backup(); }
  void WriteInOrder(std::function<int()> write, std::function<void(int)> done) override {
    inner_.WriteInOrder(std::move(write), std::move(done));
  }
  void Deliver() override { inner_.Deliver(); }
  void Settle() override { inner_.Settle(); }
  bool armed = false;

 private:
  void Step() {
    if (armed && ++steps_ == killAt_) ::kill(::getpid(), SIGKILL);
  }
  bd::Prefs& inner_;
  int killAt_;
  int steps_ = 0;
};

// The child: the shipped level over the store on disk, then purchase after purchase: every kick
// level, every skin, and a refund of it all in one transaction (so that the books still hold),
// again and again until it is killed. `killAt` > 0 kills at that write instead. `background`
// writes as the game does, on the store's writer thread.
[[noreturn]] void Shop(const std::string& path, int killAt, int readyFd, bool skins, bool background) {
  try {
    // The context's own data directory goes inside the test's, which the parent removes: a
    // killed child cannot remove its own.
    ::setenv("TMPDIR", std::filesystem::path(path).parent_path().c_str(), 1);
    auto disk = bd::SqlitePrefs::Open(path);
    disk->WriteInBackground(background);
    KillingPrefs prefs(*disk, killAt);
    bdtest::SceneTestContext game({.seed = 7, .store = &prefs});
    game.LoadLevel();
    const char ready = 'r';
    if (::write(readyFd, &ready, 1) != 1) ::_exit(2);
    prefs.armed = true;
    for (;;) {
      game.Call("GameStatus", skins ? "BuyNewSkin" : "SaveKicklvl");
      game.Call("GameStatus", "ActDesacShop");  // reloads the flags, as the shop does
      if (killAt > 0) ::_exit(0);  // the one purchase is done
      const auto store = prefs.All();
      if ((skins && Spent(store) >= 40000 + Spent({{"Kicklvl", store.at("Kicklvl")}})) ||
          (!skins && store.at("Kicklvl") >= 10)) {
        bd::PrefsTransaction refund(prefs);
        prefs.SetInt("Diamsus", kStart);
        prefs.SetInt("Kicklvl", 1);
        for (const char* key : kSkinKeys) prefs.SetInt(key, 0);
        refund.Commit();
        game.Call("GameStatus", "ActDesacShop");
      }
    }
  } catch (...) {
    ::_exit(4);
  }
}

void Fresh(const std::string& path) {
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-wal");
  std::filesystem::remove(path + "-shm");
  auto prefs = bd::SqlitePrefs::Open(path);
  prefs->SetInt("Diamsus", kStart);
  prefs->SetInt("Kicklvl", 1);
  prefs->SetInt("SkinsChoose", 1);
}

// Judges the store after a kill: the books balance, and the kick level and skins are whole.
void ExpectWhole(const std::string& path) {
  auto store = bd::SqlitePrefs::Open(path)->All();
  EXPECT_EQ(store["Diamsus"] + Spent(store), kStart)
      << "Diamsus " << store["Diamsus"] << ", kick level " << store["Kicklvl"] << ", spent " << Spent(store);
  EXPECT_GE(store["Kicklvl"], 1);
  EXPECT_LE(store["Kicklvl"], 10);
  EXPECT_GE(store["Diamsus"], 0);
}

int RunChild(const std::string& path, int killAt, bool skins, int delayUs, bool background = false) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    Shop(path, killAt, fds[1], skins, background);
  }
  ::close(fds[1]);
  char ready = 0;
  const bool started = ::read(fds[0], &ready, 1) == 1;
  ::close(fds[0]);
  if (started && killAt == 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(PurchaseKillTest, AKillAtEachWriteOfAPurchaseLeavesTheOldOrTheNewState) {
  bdtest::TempDir dir;
  const std::string path = dir.File("prefs.db");
  int kills = 0;
  for (const bool skins : {false, true}) {
    // Writes and commits of one purchase: the kick level or skin key, the balance, the commit
    // and just after it; beyond them the purchase finishes.
    for (int killAt = 1; killAt <= 6; ++killAt) {
      SCOPED_TRACE(testing::Message() << (skins ? "skin" : "kick") << " purchase, killed at step " << killAt);
      Fresh(path);
      const int status = RunChild(path, killAt, skins, 0);
      ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
      kills += WIFSIGNALED(status);
      ExpectWhole(path);
    }
  }
  RecordProperty("kills", kills);
  EXPECT_GE(kills, 6);
}

TEST(PurchaseKillTest, KillsAtRandomMomentsOfAShoppingSpreeKeepTheBooksBalanced) {
  bdtest::TempDir dir;
  const std::string path = dir.File("prefs.db");
  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(0, 15000);
  int kills = 0;
  Fresh(path);
  for (int round = 0; round < 120 && !HasFailure(); ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const int status = RunChild(path, 0, round % 2 == 1, delayUs(rng));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the shopper stopped by itself: " << status;
    ++kills;
    ExpectWhole(path);
  }
  RecordProperty("kills", kills);
  std::printf("purchase kills: %d random, books balanced after each\n", kills);
}

// The same spree as the game shops, its purchases queued for the store's writer thread: a kill
// leaves every purchase the writer stored whole and the one it had not stored absent.
TEST(PurchaseKillTest, KillsAtRandomMomentsOfASpreeWrittenInTheBackgroundKeepTheBooksBalanced) {
  bdtest::TempDir dir;
  const std::string path = dir.File("prefs.db");
  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(0, 15000);
  int kills = 0;
  Fresh(path);
  for (int round = 0; round < 60 && !HasFailure(); ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const int status = RunChild(path, 0, round % 2 == 1, delayUs(rng), true);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the shopper stopped by itself: " << status;
    ++kills;
    ExpectWhole(path);
  }
  RecordProperty("kills", kills);
}

}  // namespace
}  // namespace game
