// The level arc: the plan hands each level its band and theme, the same level gets the same
// layout on every try while levels and installs differ, every ball colour reads on every theme,
// the bonus level pays more and costs nothing, and a plan that cannot work does not load.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "level/LevelPlan.h"
#include "level/RandomPlat.h"
#include "level/colorMat.h"
#include "level/randombille.h"
#include "platform/core/Random.h"
#include "platform/machine/Machine.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/storage/Files.h"
#include "platform/text/Label.h"
#include "platform/ui/Slider.h"
#include "progress/Player.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

using bdtest::SceneOptions;
using bdtest::SceneTestContext;

const std::shared_ptr<const bd::SceneDesc>& ShippedLevel() {
  static const auto desc = bdtest::ParseSceneFile(SceneTestContext::LevelScenePath());
  return desc;
}

void SaveLevel(SceneTestContext& s, int level) {
  ASSERT_TRUE(bd::WriteFileAtomic(s.SavePath(), EncodePlayer(Player(level), kGameLibraryName)));
}

// What a player learns of a layout: where every cube, obstacle and ball lies.
uint64_t LayoutHash(bd::Scene& scene) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](float v) {
    const int32_t q = int32_t(std::lround(v * 100));
    for (int i = 0; i < 4; ++i) {
      h ^= uint8_t(q >> (8 * i));
      h *= 1099511628211ull;
    }
  };
  for (const char* tag : {"PickUp", "Obstacle", "bille", "badbille", "badbille1"}) {
    mix(float(tag[0]));
    for (const bd::SceneObject* o : scene.FindAllWithTag(tag)) {
      const bd::Vec3 p = o->position();
      mix(p.x);
      mix(p.y);
      mix(p.z);
    }
  }
  return h;
}

// The level as its start builds it (no tick yet: the rows still show what they generated).
uint64_t BuiltLayout(int level, int installSeed, uint64_t playSeed, bool retry = false) {
  SceneTestContext s(SceneOptions{.gameSystems = false, .seed = playSeed, .prefs = {{"InstallSeed", installSeed}}});
  SaveLevel(s, level);
  s.Load(ShippedLevel());
  if (!retry) return LayoutHash(s.scene());
  // A run of the level that came to nothing, then the scene built again as the flow's retry does.
  s.Frames(90);
  s.Reload();
  return LayoutHash(s.scene());
}

TEST(LevelPlanTest, EachLevelHasItsOwnLayoutAndARetryGetsTheSameOne) {
  std::set<uint64_t> layouts;
  for (int level = 1; level <= 60; ++level) layouts.insert(BuiltLayout(level, 4242, uint64_t(level)));
  EXPECT_GE(layouts.size(), 55u) << "levels 1-60 of one install";

  {
    // With every system of the game running: the flow's machines, physics and touch start with
    // the level and tick through a run before the retry.
    SceneTestContext s({.prefs = {{"InstallSeed", 4242}}});
    SaveLevel(s, 12);
    s.Load(ShippedLevel());
    const uint64_t first = LayoutHash(s.scene());
    EXPECT_EQ(first, BuiltLayout(12, 4242, 3)) << "the systems draw nothing from the level's stream";
    s.Frames(240);
    s.Reload();
    EXPECT_EQ(LayoutHash(s.scene()), first);
  }
  for (int level : {1, 3, 5, 6, 12, 30}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const uint64_t first = BuiltLayout(level, 4242, 1);
    EXPECT_EQ(BuiltLayout(level, 4242, 999), first) << "whatever the run drew before the level started";
    EXPECT_EQ(BuiltLayout(level, 4242, 7, true), first) << "a retry in the same process";
    EXPECT_NE(BuiltLayout(level, 777, 1), first) << "another install";
  }
}

TEST(LevelPlanTest, TheInstallSeedIsDrawnOnceAndKept) {
  SceneTestContext s({.gameSystems = false});
  s.Load(ShippedLevel());
  const int seed = s.prefs.GetInt("InstallSeed");
  EXPECT_GT(seed, 0);
  EXPECT_EQ(s.Get<LevelPlan>("LevelPlan").installSeed, seed);
  s.Reload();
  EXPECT_EQ(s.prefs.GetInt("InstallSeed"), seed);
  // The play stream serves the run again from the level's first tick.
  EXPECT_EQ(bd::Random::InUse(), bd::Random::Stream::Layout);
  s.Frames(1);
  EXPECT_EQ(bd::Random::InUse(), bd::Random::Stream::Play);
}

TEST(LevelPlanTest, TheLayoutStreamDrawsAsUniformlyAsThePlayStream) {
  bd::Random::SeedLayout(LevelPlan::LayoutSeed(5, 9));
  bd::Random::Use(bd::Random::Stream::Layout);
  int counts[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < 50000; ++i) ++counts[bd::Random::Range(0, 5)];
  bd::Random::Use(bd::Random::Stream::Play);
  for (int c : counts) EXPECT_NEAR(c, 10000, 400);
}

// Every level from 1 to 1000 resolves to a band and a theme of the shipped plan, and the band's
// templates reach the builders.
TEST(LevelPlanTest, EveryLevelHasABandAndATheme) {
  SceneTestContext s({.gameSystems = false});
  s.Load(ShippedLevel());
  const LevelPlan& plan = s.Get<LevelPlan>("LevelPlan");
  std::set<std::string> themes;
  for (int level = 1; level <= 1000; ++level) {
    const LevelBand* band = plan.BandFor(level);
    ASSERT_NE(band, nullptr) << "level " << level;
    ASSERT_NE(plan.ThemeFor(level), nullptr) << "level " << level;
    ASSERT_GE(band->rows.size(), 3u) << band->object().name();
    for (const auto& t : band->rows) EXPECT_TRUE(t.IsSet()) << band->object().name();
    for (const auto& t : band->hazards) EXPECT_TRUE(t.IsSet()) << band->object().name();
    EXPECT_EQ(plan.IsBonus(level), level % 5 == 0);
    themes.insert(plan.ThemeFor(level)->title);
  }
  EXPECT_GE(themes.size(), 5u);
  // The look changes every few levels, not every level nor never.
  EXPECT_EQ(plan.ThemeFor(1), plan.ThemeFor(3));
  EXPECT_NE(plan.ThemeFor(3), plan.ThemeFor(4));

  struct Case {
    int level;
    const char* band;
    const char* brings;
  };
  for (const Case& c : {Case{1, "FirstSteps", "WORLD: MORNING"}, Case{3, "Warmup", "WORLD: MORNING"},
                        Case{4, "SawLesson", "NEW HAZARD: SAWS"}, Case{5, "Bonus", "BONUS LEVEL"},
                        Case{6, "Saws", "NEW WORLD: DUNES"}, Case{11, "PistonLesson", "NEW HAZARD: PISTONS"},
                        Case{16, "SweepLesson", "NEW HAZARD: SWEEPING SAWS"},
                        Case{21, "MineLesson", "NEW HAZARD: MINES"}, Case{1000, "Bonus", "BONUS LEVEL"},
                        Case{999, "Endless", "WORLD: GLACIER"}}) {
    EXPECT_EQ(plan.BandFor(c.level)->object().name(), c.band) << "level " << c.level;
    EXPECT_EQ(plan.Brings(c.level), c.brings) << "level " << c.level;
  }
}

TEST(LevelPlanTest, TheBandReachesTheBuildersAndTheMenu) {
  SceneTestContext s({.gameSystems = false});
  SaveLevel(s, 4);
  s.Load(ShippedLevel());
  const RandomPlat& builder = s.Get<RandomPlat>("Level");
  ASSERT_EQ(builder.CubeEmp.size(), 4u);
  EXPECT_EQ(builder.CubeEmp[3].name, "RowRight");
  EXPECT_EQ(s.Get<randombille>("Billes").numberOfobstacles, 5);
  EXPECT_EQ(s.Text("ArcMenu/Banner/Text"), "NEW HAZARD: SAWS");
  // Two teaching saws, at two different hazard slots.
  std::set<float> z;
  for (const bd::SceneObject* c : s.Object("LevelPlan").children()) {
    if (c->name() == "SawTeach") z.insert(c->position().z);
  }
  EXPECT_EQ(z.size(), 2u);
}

TEST(LevelPlanTest, EveryRollerCanBePaidForWithACubeToSpare) {
  // A roller that spans the track leaves nobody a way round: it takes a cube, and with none it
  // ends the level. So before every such roller the track lays more cubes than there are of
  // them up to it: a runner who took those meets the next block or hazard with a cube still on
  // the stack. (A roller with a gap a runner fits through can be threaded instead.)
  for (int install : {1, 2, 3, 4242}) {
    for (int level = 1; level <= 60; ++level) {
      SceneTestContext s(SceneOptions{.gameSystems = false, .seed = 1, .prefs = {{"InstallSeed", install}}});
      SaveLevel(s, level);
      s.Load(ShippedLevel());
      // The stretch of x each roller piece's Hit covers (lying across the track: its length is
      // its box's y times the scale), by the z it stands at.
      std::map<float, std::vector<std::pair<float, float>>> pieces;
      for (bd::SceneObject* o : s.scene().FindAllWithTag("rouleaucolor")) {
        const bd::SceneObject* hit = nullptr;
        for (const bd::SceneObject* c : o->children()) {
          if (c->name() == "Hit") hit = c;
        }
        ASSERT_NE(hit, nullptr) << o->Path();
        const float half = hit->Get<bd::Collider>().size.y * hit->lossyScale().y / 2;
        pieces[o->position().z].push_back({o->position().x - half, o->position().x + half});
      }
      std::vector<float> rollers, cubes;
      for (auto& [z, spans] : pieces) {
        std::sort(spans.begin(), spans.end());
        float from = -3, widest = 0;
        for (const auto& [lo, hi] : spans) widest = std::max(widest, lo - from), from = std::max(from, hi);
        widest = std::max(widest, 3 - from);
        if (widest < 1.2f) rollers.push_back(z);
      }
      for (const bd::SceneObject* o : s.scene().FindAllWithTag("PickUp")) cubes.push_back(o->position().z);
      for (size_t i = 0; i < rollers.size(); ++i) {
        const auto before = std::count_if(cubes.begin(), cubes.end(), [&](float z) { return z < rollers[i] - 1; });
        EXPECT_GT(before, long(i + 1)) << "install " << install << ", level " << level << ": the roller at z "
                                       << rollers[i] << " has " << before << " cubes before it";
      }
    }
  }
}

TEST(LevelPlanTest, TheFirstLevelsAskForASteerBeforeTheirFirstCubeOnTheCentreLine) {
  // The start pad's cubes lie off the centre line; up to level 9 the lead post stands on it
  // before the first block, so a runner who never steers meets it with an empty stack from the
  // first level on (from level 10 the first block's slot is never empty). The bonus levels have
  // nothing to hit.
  for (int level = 1; level <= 10; ++level) {
    SceneTestContext s(SceneOptions{.gameSystems = false, .prefs = {{"InstallSeed", 4242}}});
    SaveLevel(s, level);
    s.Load(ShippedLevel());
    float firstOnLine = 1e9f, firstCube = 1e9f;
    for (const bd::SceneObject* o : s.scene().FindAllWithTag("Obstacle")) {
      if (std::fabs(o->position().x) < 0.9f) firstOnLine = std::min(firstOnLine, o->position().z);
    }
    for (const bd::SceneObject* o : s.scene().FindAllWithTag("PickUp")) {
      if (std::fabs(o->position().x) < 0.95f) firstCube = std::min(firstCube, o->position().z);
    }
    if (s.Get<LevelPlan>("LevelPlan").isBonus) {
      EXPECT_EQ(firstOnLine, 1e9f) << "level " << level;
      continue;
    }
    EXPECT_FLOAT_EQ(firstOnLine, LevelPlan::kLeadZ) << "level " << level;
    EXPECT_LT(firstOnLine, firstCube) << "level " << level;
  }
}

TEST(LevelPlanTest, ABonusLevelHasNoObstacleGoodBallsOnlyAndPaysMore) {
  SceneTestContext s;
  SaveLevel(s, 10);
  s.Load(ShippedLevel());
  const LevelPlan& plan = s.Get<LevelPlan>("LevelPlan");
  EXPECT_TRUE(plan.isBonus);
  EXPECT_EQ(s.Text("ArcMenu/Banner/Text"), "BONUS LEVEL");
  EXPECT_EQ(s.scene().FindAllWithTag("Obstacle").size(), 0u);
  EXPECT_EQ(s.scene().FindAllWithTag("badbille").size(), 0u);
  EXPECT_EQ(s.scene().FindAllWithTag("badbille1").size(), 0u);
  EXPECT_EQ(s.scene().FindAllWithTag("bille").size(), 10u);
  EXPECT_GT(s.scene().FindAllWithTag("PickUp").size(), 30u) << "many cubes";
  EXPECT_FALSE(s.Active("Gate1")) << "no gate turns a good ball bad";
  const bd::Machine& run = s.Get<bd::Machine>("RunFlow");
  ASSERT_GE(run.FindVariable("payout"), 0);
  EXPECT_FLOAT_EQ(run.GetFloat("payout"), 1.2f) << "the run-out pays a fifth more";
  EXPECT_FALSE(s.LoggedError());
}

// The theme step comes after the colour scheme's sky: the level shows its theme's.
TEST(LevelPlanTest, TheThemeGivesTheSkyTrackAndDecorations) {
  SceneTestContext s({.gameSystems = false});
  SaveLevel(s, 10);  // a bonus level: the treasure look
  s.Load(ShippedLevel());
  const LevelTheme* theme = s.Get<LevelPlan>("LevelPlan").theme();
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->title, "TREASURE");
  EXPECT_EQ(s.scene().settings().fogColor, theme->sky);
  EXPECT_EQ(bd::Camera::Main(s.scene())->backgroundColor, theme->sky);
  const auto slabs = s.scene().FindAllWithTag("trackslab");
  ASSERT_GE(slabs.size(), 19u) << "the start pad and every ordinary segment";
  EXPECT_EQ(slabs.back()->Get<bd::Renderer>().material().GetColor("_Color"), theme->slab);
  int decor = 0;
  for (const bd::SceneObject* c : s.Object("LevelPlan").children()) decor += c->name().starts_with("Decor");
  EXPECT_GE(decor, 20);
}

// The banner follows the menu (not over the shop); the reward bar follows the end screen and
// shows the balance against the next reward.
TEST(LevelPlanTest, TheBannerShowsWithTheMenuAndTheRewardBarWithTheEndScreen) {
  struct Case {
    std::map<std::string, int> prefs;
    std::string caption;
    float fill;
  };
  const std::map<std::string, int> allSkins = {{"VOLax", 1},    {"FLICax", 1}, {"OLEax", 1},  {"SUITax", 1},
                                               {"PRISONax", 1}, {"BOXax", 1},  {"FLOXax", 1}, {"SURPRISEax", 1}};
  auto with = [](std::map<std::string, int> m, std::map<std::string, int> more) {
    m.insert(more.begin(), more.end());
    return m;
  };
  const std::vector<Case> cases = {
      {{{"Diamsus", 350}}, "KICK LVL 2  350 / 500", 0.7f},  // the nearer goal: the kick, not a skin
      {{{"Diamsus", 1250}}, "KICK LVL 2 IS YOURS TO BUY!", 1},
      {{{"Diamsus", 7000}}, "A NEW SKIN IS YOURS TO BUY!", 1},
      {{{"Diamsus", 1250}, {"Kicklvl", 10}}, "NEXT SKIN  1,250 / 5,000", 0.25f},
      {with(allSkins, {{"Diamsus", 350}}), "KICK LVL 2  350 / 500", 0.7f},
      {with(allSkins, {{"Diamsus", 350}, {"Kicklvl", 10}}), "EVERYTHING OWNED!", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    SceneTestContext s({.prefs = c.prefs});
    s.Load(ShippedLevel());
    s.Frames(1);
    EXPECT_TRUE(s.Active("ArcMenu/Banner"));
    EXPECT_FALSE(s.Active("ArcReward/Panel"));
    s.Object("Menu/Shop").SetActive(true);
    s.Frames(1);
    EXPECT_FALSE(s.Active("ArcMenu/Banner")) << "the shop is drawn beneath it";
    s.Object("Menu/Shop").SetActive(false);
    s.Object("Menu").SetActive(false);
    s.Object("Canvas/EndScreen").SetActive(true);
    s.Frames(1);
    EXPECT_FALSE(s.Active("ArcMenu/Banner"));
    ASSERT_TRUE(s.Active("ArcReward/Panel"));
    EXPECT_EQ(s.Text("ArcReward/Panel/Caption"), c.caption);
    EXPECT_NEAR(s.Get<bd::Slider>("ArcReward/Panel/Bar").normalizedValue(), c.fill, 1e-4);
  }
}

// No ball colour may melt into a theme's sky or track: every palette colour stays at least this
// far (RGB, 0..255 per channel) from every theme's sky and slab.
TEST(LevelPlanTest, EveryBallColourReadsOnEveryTheme) {
  SceneTestContext s({.gameSystems = false});
  s.Load(ShippedLevel());
  std::vector<bd::Rgba> palette = colorMat().EcolorList;  // the default, and the level's own
  for (const bd::Rgba& c : s.Get<colorMat>("Level").EcolorList) palette.push_back(c);
  auto distance = [](bd::Rgba a, bd::Rgba b) {
    const float dr = (a.r - b.r) * 255, dg = (a.g - b.g) * 255, db = (a.b - b.b) * 255;
    return std::sqrt(dr * dr + dg * dg + db * db);
  };
  int themes = 0;
  std::function<void(bd::SceneObject&)> visit = [&](bd::SceneObject& o) {
    if (const LevelTheme* t = o.TryGet<LevelTheme>()) {
      ++themes;
      for (const bd::Rgba& c : palette) {
        EXPECT_GE(distance(c, t->sky), 100) << t->title << " sky vs " << bd::FormatValue(c);
        EXPECT_GE(distance(c, t->slab), 100) << t->title << " track vs " << bd::FormatValue(c);
      }
    }
    for (bd::SceneObject* c : o.children()) visit(*c);
  };
  visit(s.Object("LevelPlan"));
  EXPECT_GE(themes, 5);
}

// A plan that cannot give every level a layout does not load; each message names the place.
TEST(LevelPlanTest, APlanThatCannotWorkIsALoadError) {
  auto scene = [](const std::string& bands, int bonusEvery = 0) {
    return R"(
objects:
  - name: Plan
    components:
      - LevelPlan: {bonusEvery: )" + std::to_string(bonusEvery) + R"(}
    children:
      - {name: Look, components: [{LevelTheme: {title: A}}]}
)" + bands + R"(
templates:
  RowA: {}
  RowB: {}
  RowC: {}
)";
  };
  auto band = [](const std::string& name, const std::string& fields) {
    return "      - {name: " + name + ", components: [{LevelBand: {" + fields + "}}]}\n";
  };
  const std::string rows = "rows: [RowA, RowB, RowC]";
  struct Case {
    std::string yaml;
    std::string message;
  };
  const std::vector<Case> cases = {
      {scene(band("One", "levels: [1], rows: [RowA, RowB, RowGone]")), "unknown template \"RowGone\""},
      {scene(band("One", "levels: [1], " + rows + ", hazards: [Sawblade], hazardCount: 1")),
       "unknown template \"Sawblade\""},
      {scene(band("One", "levels: [1], " + rows + ", lead: Bollard")), "unknown template \"Bollard\""},
      {scene(band("One", "levels: [1], " + rows + ", theme: Plan/NoSuchLook")), "no object \"Plan/NoSuchLook\""},
      {scene(band("One", "levels: [1], rows: [RowA, RowB]")), "band One: rows names 2 cube-row template(s)"},
      {scene(band("One", "levels: [1, 4], " + rows) + band("Two", "levels: [6], " + rows)),
       "band Two: levels 5..5 are in no band"},
      {scene(band("One", "levels: [1, 4], " + rows) + band("Two", "levels: [4], " + rows)),
       "band Two: level 4 is in an earlier band too"},
      {scene(band("One", "levels: [1, 4], " + rows)), "band One: the last band must be open"},
      {scene(band("One", "levels: [2], " + rows)), "levels 1..1 are in no band"},
      {scene(band("One", "levels: [1], " + rows + ", hazardCount: 2")), "hazardCount 2 needs hazards"},
      {scene(band("One", "levels: [1], " + rows + ", speed: 20")), "speed 20 lies outside the run's 10..14"},
      {scene(band("One", "levels: [1], " + rows), 5), "bonus levels are on but no band has bonus: true"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> errors = bdtest::LoadErrors(c.yaml);
    bool found = false;
    for (const std::string& e : errors) {
      if (e.find(c.message) == std::string::npos) continue;
      found = true;
      // Every message names the file and the line: the band's (or its field's), or the plan's.
      EXPECT_TRUE(e.starts_with("test.yaml:8:") || e.starts_with("test.yaml:9:") || e.starts_with("test.yaml:5:")) << e;
    }
    EXPECT_TRUE(found) << "want: " << c.message << "\ngot:\n" << bdtest::LoadErrorText(c.yaml);
  }
  // The fixture itself loads with an open band, and a gap of bonus levels only is no gap.
  EXPECT_EQ(bdtest::LoadErrorText(scene(band("One", "levels: [1], " + rows))), "");
  EXPECT_EQ(bdtest::LoadErrorText(scene(band("One", "levels: [1, 4], " + rows) + band("Two", "levels: [6], " + rows) +
                                            band("Treat", "bonus: true, " + rows),
                                        5)),
            "");
}

}  // namespace
}  // namespace game
