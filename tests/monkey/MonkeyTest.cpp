// The monkey: random touches over the whole screen through the touch queue, across the menus,
// the shop and runs, seed after seed, with the books kept. Whatever is tapped or dragged, the
// game never raises a platform error, diamonds change only by earnings and by the exact prices
// of what was bought (and never go below 0), the kick level stays within 1..10 and the skin
// worn is one that is owned.
//
// The shop is reached the way its buttons reach it: between touches the monkey sometimes runs
// the shop's operations, guarded as the shop guards them (the buy button only shows from 5000
// diamonds), so that purchases are in the books even before every button takes taps.
//
// BURROWDASH_MONKEY_TOUCHES sets the touches per seed: 1000 by default, so that every run of the
// suite (the sanitizer build's too) has a monkey; scripts/test.sh runs it with 10000 (100,000
// touches over the 10 seeds) as a stage of its own.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "platform/input/TouchInput.h"
#include "platform/storage/Prefs.h"
#include "progress/GameStatus.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

const char* const kSkinKeys[] = {"VOLax", "FLICax", "OLEax", "SUITax", "PRISONax", "BOXax", "FLOXax", "SURPRISEax"};
const std::map<int, const char*> kSkinByNumber = {{2, "VOLax"},    {3, "FLICax"}, {4, "OLEax"},  {5, "SUITax"},
                                                 {6, "PRISONax"}, {7, "BOXax"},  {8, "FLOXax"}, {9, "SURPRISEax"}};

/// The books: a store in memory that judges every change it commits. A change of the balance
/// must be an earning (a rise) or the exact price of the one thing bought with it.
class Ledger : public bd::Prefs {
 public:
  int GetInt(std::string_view key) override { return store_.GetInt(key); }
  bool HasKey(std::string_view key) override { return store_.HasKey(key); }
  std::map<std::string, int> All() override { return store_.All(); }
  void SetInt(std::string_view key, int value) override {
    if (depth_ == 0) before_ = store_.All();
    store_.SetInt(key, value);
    if (depth_ == 0) Judge();
  }
  void Begin() override {
    if (depth_++ == 0) before_ = store_.All();
    store_.Begin();
  }
  bool Commit() override {
    store_.Commit();
    if (depth_ > 0 && --depth_ == 0) Judge();
    return true;
  }
  void Rollback() override {
    store_.Rollback();
    if (depth_ > 0) --depth_;
  }

  long long earned = 0, spent = 0;
  int earnings = 0, kicks = 0, skins = 0;
  std::string violation;

 private:
  void Fail(const std::string& why) {
    if (violation.empty()) violation = why;
  }
  void Judge() {
    auto after = store_.All();
    auto was = [&](const char* k) { return before_.count(k) ? before_.at(k) : 0; };
    auto now = [&](const char* k) { return after.count(k) ? after.at(k) : 0; };
    const int d = now("Diamsus") - was("Diamsus");
    int newSkins = 0;
    for (const char* k : kSkinKeys) {
      if (now(k) != was(k)) {
        if (was(k) != 0 || now(k) != 1) Fail(std::string(k) + " went from " + std::to_string(was(k)) + " to " + std::to_string(now(k)));
        ++newSkins;
      }
    }
    const int kickUp = now("Kicklvl") - was("Kicklvl");
    if (d > 0) {
      earned += d;
      ++earnings;
      if (kickUp != 0 && was("Kicklvl") != 0) Fail("the kick level changed with an earning");
      if (newSkins) Fail("a skin came with an earning");
    } else if (d < 0) {
      if (kickUp == 1 && newSkins == 0 && was("Kicklvl") >= 1 && was("Kicklvl") <= 9 &&
          -d == GameStatus::kKickPrices[was("Kicklvl") - 1]) {
        ++kicks;
      } else if (newSkins == 1 && kickUp == 0 && -d == 5000) {
        ++skins;
      } else {
        Fail("diamonds fell by " + std::to_string(-d) + " with kick level +" + std::to_string(kickUp) + " and " +
             std::to_string(newSkins) + " new skin(s)");
      }
      spent += -d;
    } else if (newSkins || (kickUp != 0 && was("Kicklvl") != 0)) {
      Fail("something was bought for nothing");
    }
    if (now("Diamsus") < 0) Fail("diamonds below 0: " + std::to_string(now("Diamsus")));
    if (after.count("Kicklvl") && (now("Kicklvl") < 1 || now("Kicklvl") > 10)) {
      Fail("kick level " + std::to_string(now("Kicklvl")));
    }
    const int chosen = now("SkinsChoose");
    if (chosen > 1 && (!kSkinByNumber.count(chosen) || now(kSkinByNumber.at(chosen)) != 1)) {
      Fail("the skin worn (" + std::to_string(chosen) + ") is not owned");
    }
  }

  bd::MemoryPrefs store_;
  std::map<std::string, int> before_;
  int depth_ = 0;
};

struct Figures {
  long long touches = 0, events = 0, frames = 0, levels = 0, shopCalls = 0;
};

int TouchesPerSeed() {
  const char* v = std::getenv("BURROWDASH_MONKEY_TOUCHES");
  return v ? std::max(1, std::atoi(v)) : 1000;
}

TEST(MonkeyTest, RandomTouchesAcrossMenusShopAndRunsKeepTheBooks) {
  const int perSeed = TouchesPerSeed();
  Figures all;
  long long earned = 0, spent = 0, kicks = 0, skins = 0;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Ledger books;
    const int start = int(seed % 3) * 20000;  // none, enough for a few purchases, plenty
    books.SetInt("Diamsus", start);
    books.earned = 0;
    books.earnings = 0;
    bdtest::SceneTestContext game({.seed = seed, .store = &books});
    game.LoadLevel();
    bd::TouchInput& input = *game.engine().FindSystem<bd::TouchInput>();
    std::mt19937_64 rng(seed * 7919);
    auto coin = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto point = [&] {
      return bd::Vec2{float(std::uniform_int_distribution<int>(0, 1079)(rng)),
                      float(std::uniform_int_distribution<int>(0, 1919)(rng))};
    };
    auto frames = [&](int n) {
      game.Frames(n);
      all.frames += n;
    };
    Figures f;
    for (int t = 0; t < perSeed; ++t) {
      const bd::Vec2 p = point();
      ++f.touches;
      if (coin(0.55)) {  // a tap
        input.Feed({bd::TouchEvent::Kind::Down, 0, p});
        frames(1);
        input.Feed({bd::TouchEvent::Kind::Up, 0, p});
        f.events += 2;
        frames(1 + int(rng() % 8));
      } else {  // a drag
        input.Feed({bd::TouchEvent::Kind::Down, 0, p});
        bd::Vec2 q = p;
        const int moves = 3 + int(rng() % 25);
        for (int m = 0; m < moves; ++m) {
          frames(1);
          q.x = std::clamp(q.x + float(int(rng() % 61) - 30), 0.0f, 1079.0f);
          q.y = std::clamp(q.y + float(int(rng() % 21) - 10), 0.0f, 1919.0f);
          input.Feed({bd::TouchEvent::Kind::Move, 0, q});
        }
        frames(1);
        input.Feed({bd::TouchEvent::Kind::Up, 0, q});
        f.events += 2 + moves;
        frames(1);
      }
      if (coin(0.01)) frames(60 + int(rng() % 240));  // a pause: runs reach their end
      if (coin(0.01)) {
        // The shop, as its buttons call it.
        ++f.shopCalls;
        GameStatus& hub = game.Hub();
        switch (rng() % 4) {
          case 0:
            game.Call("GameStatus", "SaveKicklvl");
            break;
          case 1:
            game.Call("GameStatus", "ActDesacShop");
            if (hub.BuyButton->activeSelf()) game.Call("GameStatus", "BuyNewSkin");
            game.Call("GameStatus", "ActDesacShop");
            break;
          case 2:
            game.Call("GameStatus", "SaveSkinsChoose", int(1 + rng() % 10));
            break;
          default:
            game.Call("GameStatus", "ActDesacKick");
        }
      }
      ASSERT_TRUE(books.violation.empty()) << books.violation << " (after touch " << t << ")";
      if (game.log.lines().size() > 2000) {
        for (const std::string& line : game.log.lines()) {
          ASSERT_FALSE(line.starts_with("error in")) << line << " (after touch " << t << ")";
          f.levels += line.starts_with("level : ");  // one per start of the level scene
        }
        game.log.Clear();
      }
    }
    for (const std::string& line : game.log.lines()) {
      ASSERT_FALSE(line.starts_with("error in")) << line;
      f.levels += line.starts_with("level : ");
    }
    const auto store = books.All();
    EXPECT_EQ(store.at("Diamsus"), start + books.earned - books.spent) << "the books balance";
    all.touches += f.touches;
    all.events += f.events;
    all.levels += f.levels;
    all.shopCalls += f.shopCalls;
    earned += books.earned;
    spent += books.spent;
    kicks += books.kicks;
    skins += books.skins;
    std::printf("monkey seed %2llu: %lld touches (%lld events), %lld levels, %d earnings +%lld, %d kick levels and %d skins "
                "bought -%lld, balance %d -> %d, kick level %d, skin %d\n",
                static_cast<unsigned long long>(seed), f.touches, f.events, f.levels, books.earnings, books.earned,
                books.kicks, books.skins, books.spent, start, store.at("Diamsus"), store.at("Kicklvl"),
                store.count("SkinsChoose") ? store.at("SkinsChoose") : 1);
  }
  std::printf("monkey: %lld touches (%lld touch events, %lld frames) over 10 seeds, %lld shop calls; earned %lld, "
              "spent %lld on %lld kick levels and %lld skins; books balanced, no platform error\n",
              all.touches, all.events, all.frames, all.shopCalls, earned, spent, kicks, skins);
  RecordProperty("touches", int(all.touches));
}

}  // namespace
}  // namespace game
