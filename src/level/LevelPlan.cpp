/*
 * Chooses what a level is made of and checks at load time that the scene offers a choice for each
 * level. At its start the plan collects the bands and themes below it, takes the level from the
 * level counter, opens a random stream seeded by install and level, and then hands the band's
 * lists and numbers to the track builder, the spawner and the run's machine. It must start after
 * the counter and before the builders, which draw from the same stream until the first tick closes
 * it. CheckLevelPlan applies the matching rules to the scene's description, before any object
 * exists, and returns its findings as text with locations.
 */
#include "level/LevelPlan.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <string>

#include "level/RandomPlat.h"
#include "level/randombille.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/machine/Machine.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Label.h"
#include "progress/levelPlayer.h"

namespace game {

// CheckPlan looks these fields up by the same strings. A field renamed here but not there would be
// missing from the lookup and judged by its fallback value instead of the scene's.
const bd::ClassInfo& LevelBand::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<LevelBand>("LevelBand")
                                        .Field("levels", &LevelBand::levels)
                                        .Field("bonus", &LevelBand::bonus)
                                        .Field("rows", &LevelBand::rows)
                                        .Field("segments", &LevelBand::segments)
                                        .Field("balls", &LevelBand::balls)
                                        .Field("numberOfBilles", &LevelBand::numberOfBilles)
                                        .Field("numberOfobstacles", &LevelBand::numberOfobstacles)
                                        .Field("obstacle", &LevelBand::obstacle)
                                        .Field("obstacleFull", &LevelBand::obstacleFull)
                                        .Field("hazards", &LevelBand::hazards)
                                        .Field("hazardCount", &LevelBand::hazardCount)
                                        .Field("lead", &LevelBand::lead)
                                        .Field("hide", &LevelBand::hide)
                                        .Field("speed", &LevelBand::speed)
                                        .Field("theme", &LevelBand::theme)
                                        .Field("teaches", &LevelBand::teaches)
                                        .Field("payout", &LevelBand::payout)
                                        .Build();
  return info;
}

const bd::ClassInfo& LevelTheme::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<LevelTheme>("LevelTheme")
                                        .Field("title", &LevelTheme::title)
                                        .Field("sky", &LevelTheme::sky)
                                        .Field("slab", &LevelTheme::slab)
                                        .Field("rail", &LevelTheme::rail)
                                        .Field("far", &LevelTheme::far)
                                        .Field("decor", &LevelTheme::decor)
                                        .Build();
  return info;
}

// `kOrder` places the plan's start between the level counter and the builders. The ReadOnly
// entries are results that Started works out, not settings for the scene to give.
const bd::ClassInfo& LevelPlan::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<LevelPlan>("LevelPlan", kOrder)
                                        .Field("builder", &LevelPlan::builder)
                                        .Field("spawner", &LevelPlan::spawner)
                                        .Field("run", &LevelPlan::run)
                                        .Field("banner", &LevelPlan::banner)
                                        .Field("bonusEvery", &LevelPlan::bonusEvery)
                                        .Field("themeEvery", &LevelPlan::themeEvery)
                                        .ReadOnly("level", &LevelPlan::level)
                                        .ReadOnly("installSeed", &LevelPlan::installSeed)
                                        .ReadOnly("band", &LevelPlan::band)
                                        .ReadOnly("themeName", &LevelPlan::themeName)
                                        .ReadOnly("isBonus", &LevelPlan::isBonus)
                                        .Build();
  return info;
}

// Puts the install in the upper 32 bits and the level in the lower: install 3, level 7 gives
// 0x0000000300000007. The casts through uint32_t keep a negative level from spreading its sign
// bits over the install half.
uint64_t LevelPlan::LayoutSeed(int install, int level) {
  // The generator's seeding spreads these 64 bits over its whole state, so neighbouring levels
  // and neighbouring installs get unrelated streams.
  return (uint64_t(uint32_t(install)) << 32) | uint64_t(uint32_t(level));
}

// Folds any 64-bit seed into 1..INT_MAX - 1, the range InstallSeed draws from. The remainder can
// be 0, which is reserved for "no seed stored", so it becomes 1; seeds 0, 1 and INT_MAX therefore
// all give 1.
int LevelPlan::InstallSeedFrom(uint64_t seed) {
  const int s = int(seed % uint64_t(INT_MAX));
  return s == 0 ? 1 : s;
}

// Reads the stored seed, or draws and stores one on the first call. Started calls it before it
// switches streams; a draw taken from the layout stream would make an install's first build of a
// level differ from its later ones.
int LevelPlan::InstallSeed() {
  bd::Prefs& prefs = engine().prefs();
  int seed = prefs.GetInt(kInstallSeedKey);
  if (seed == 0) {
    // An absent key reads as 0, so 0 is never a seed: drawn from the play stream, before the
    // layout stream takes over, and kept for good.
    seed = bd::Random::Range(1, INT_MAX);
    prefs.SetInt(kInstallSeedKey, seed);
  }
  return seed;
}

// The steps depend on each other: the walk fills `bands_`, `themes_` and `bonus_`, which the
// level's choices below read, and the stream is opened before LayHazards makes the first layout
// draws. Even when no band is found the stream stays open, since the builders still draw from it.
void LevelPlan::Started() {
  bands_.clear();
  themes_.clear();
  bonus_ = nullptr;
  // Walks depth first, parent before children, so `bands_` and `themes_` keep the scene's order,
  // on which BandFor and the theme rotation rely. It is a std::function because the lambda has to
  // call itself by name. The lists hold plain pointers to components they do not own.
  std::function<void(bd::SceneObject&)> collect = [&](bd::SceneObject& o) {
    if (const LevelBand* b = o.TryGet<LevelBand>()) {
      if (b->bonus) {
        // The first bonus band in scene order counts; further ones are ignored.
        if (!bonus_) bonus_ = b;
      } else {
        bands_.push_back(b);
      }
    }
    if (const LevelTheme* t = o.TryGet<LevelTheme>()) themes_.push_back(t);
    for (bd::SceneObject* c : o.children()) collect(*c);
  };
  collect(object());

  level = levelPlayer::thelevel;
  installSeed = InstallSeed();
  bd::Random::SeedLayout(LayoutSeed(installSeed, level));
  bd::Random::Use(bd::Random::Stream::Layout);
  layoutOpen_ = true;

  isBonus = IsBonus(level);
  theme_ = ThemeFor(level);
  themeName = theme_ ? theme_->title : std::string();
  if (banner) {
    if (bd::Label* l = banner->TryGet<bd::Label>()) l->text = Brings(level);
  }
  const LevelBand* b = BandFor(level);
  // Reached only when the scene has no ordinary band and this is no bonus level, as BandFor
  // otherwise falls back to the first band.
  if (!b) {
    bd::Log::Write("LevelPlan on " + object().Path() + ": no band for level " + std::to_string(level) +
                   "; the level is built as the scene has it");
    return;
  }
  band = b->object().name();
  // Only reports the problem: ThemeFor has already passed over such a reference and taken a theme
  // from the rotation.
  if (b->theme && !b->theme->TryGet<LevelTheme>()) {
    bd::Log::Write("LevelPlan on " + object().Path() + ": band " + band + " names " + b->theme->Path() +
                   " as its theme, which has no LevelTheme; the rotation's look is used");
  }
  Hand(*b);
  LayHazards(*b);
}

// With `bonusEvery` 5 the bonus levels are 5, 10, 15 and so on. The first test also guards the
// remainder against a zero divisor, and `lvl >= 1` keeps out level 0, which any number divides.
// Without a collected bonus band no level is a bonus level.
bool LevelPlan::IsBonus(int lvl) const { return bonusEvery > 0 && lvl >= 1 && lvl % bonusEvery == 0 && bonus_; }

// A bonus level takes the bonus band even where an ordinary range covers it. Otherwise the first
// match in scene order wins, with both ends included: [3, 6] covers 3 to 6, and [7] covers 7 and
// up.
const LevelBand* LevelPlan::BandFor(int lvl) const {
  if (IsBonus(lvl)) return bonus_;
  for (const LevelBand* b : bands_) {
    if (b->levels.empty()) continue;
    const int first = b->levels[0];
    const bool open = b->levels.size() < 2;
    if (lvl >= first && (open || lvl <= b->levels[1])) return b;
  }
  // Level 0 or below builds no track; it still gets the first band's look.
  return bands_.empty() ? nullptr : bands_.front();
}

// A band's own theme comes before the rotation. In the rotation each theme lasts `themeEvery`
// levels: with 3 levels each and 4 themes, levels 1 to 3 show theme 0, level 10 gives step 9 / 3 =
// 3, and level 13 gives step 4, which wraps to theme 0. Values below 1 count as 1, so the division
// is always defined.
const LevelTheme* LevelPlan::ThemeFor(int lvl) const {
  if (const LevelBand* b = BandFor(lvl); b && b->theme) {
    if (const LevelTheme* t = b->theme->TryGet<LevelTheme>()) return t;
  }
  if (themes_.empty()) return nullptr;
  const int every = std::max(1, themeEvery);
  const int step = std::max(0, lvl - 1) / every;
  return themes_[size_t(step) % themes_.size()];
}

// Picks the banner text by priority: bonus level, then what the band teaches, then the look.
// Themes are compared by address, not by title, and level 1 has no earlier level to differ from.
// Returns an empty string when there is no theme to name.
std::string LevelPlan::Brings(int lvl) const {
  if (IsBonus(lvl)) return "BONUS LEVEL";
  if (const LevelBand* b = BandFor(lvl); b && !b->teaches.empty()) return b->teaches;
  const LevelTheme* t = ThemeFor(lvl);
  if (!t) return "";
  // A new look is news on the level it first shows.
  if (lvl > 1 && ThemeFor(lvl - 1) != t) return "NEW WORLD: " + t->title;
  return "WORLD: " + t->title;
}

// Overwrites the scene's values on the builder, spawner and machine before those use them. Rows
// and the two counts are replaced in every case, while empty `segments` or `balls` and unset
// obstacle templates leave the scene's own in place. A reference left empty in the plan skips its
// whole block.
void LevelPlan::Hand(const LevelBand& b) {
  for (const bd::ObjectRef& o : b.hide) {
    if (o) o->SetActive(false);
  }
  if (builder) {
    RandomPlat& rp = builder->Get<RandomPlat>();
    rp.CubeEmp = b.rows;
    if (!b.segments.empty()) rp.SpawnObjects = b.segments;
  }
  if (spawner) {
    randombille& rb = spawner->Get<randombille>();
    if (!b.balls.empty()) rb.SpawnObjects = b.balls;
    rb.numberOfBilles = b.numberOfBilles;
    rb.numberOfobstacles = b.numberOfobstacles;
    if (b.obstacle.IsSet()) rb.obstacle = b.obstacle;
    if (b.obstacleFull.IsSet()) rb.obstacleFull = b.obstacleFull;
  }
  if (run) {
    bd::Machine& m = run->Get<bd::Machine>();
    m.SetFloat("speed", b.speed);
    // The finish multiplies its tally by "payout"; a flow without one pays the plain tally.
    if (m.FindVariable("payout") >= 0) m.SetFloat("payout", b.payout);
  }
}

// Places hazards under the plan's object at distinct slots. Two Range calls are made per hazard,
// ahead of the builders' draws, so changing `hazardCount` or the slot table also changes the rest
// of a level's layout.
void LevelPlan::LayHazards(const LevelBand& b) {
  bd::Scene& s = scene();
  // The lead stands at its own place and draws nothing, so the rest of the layout is the same
  // with it or without it.
  if (b.lead.IsSet()) {
    bd::SceneObject& h = s.Instantiate(b.lead, &object());
    bd::Vec3 p = h.localPosition();
    p.z += kLeadZ;
    h.SetLocalPosition(p);
  }
  if (b.hazards.empty() || b.hazardCount <= 0) return;
  std::vector<float> free(std::begin(kHazardSlots), std::end(kHazardSlots));
  for (int i = 0; i < b.hazardCount && !free.empty(); ++i) {
    // The upper bound is exclusive: 3 free slots give an index from 0 to 2. Erasing the chosen
    // slot keeps two hazards from sharing a place and ends the loop once the slots run out,
    // whereas a template may be drawn again.
    const size_t slot = size_t(bd::Random::Range(0, int(free.size())));
    const float z = free[slot];
    free.erase(free.begin() + std::ptrdiff_t(slot));
    const bd::TemplateRef& t = b.hazards[size_t(bd::Random::Range(0, int(b.hazards.size())))];
    bd::SceneObject& h = s.Instantiate(t, &object());
    bd::Vec3 p = h.localPosition();
    // Added to the template's own z rather than replacing it, so a template can carry an offset
    // from its slot.
    p.z += z;
    h.SetLocalPosition(p);
  }
}

// Returns random draws to the play stream, once per start. The flag matters because the calls
// below come on every tick: without it a plan could switch the stream back while another has its
// layout open.
void LevelPlan::EndLayout() {
  if (!layoutOpen_) return;
  layoutOpen_ = false;
  bd::Random::Use(bd::Random::Stream::Play);
}

// The whole start batch (the builders, the spawners and the rows they place, whose starts are
// queued behind them) has run by the level's first tick; the plan ticks first (order -50).
void LevelPlan::PhysicsStep() { EndLayout(); }
void LevelPlan::Frame() { EndLayout(); }
// Covers a level torn down before its first tick, which would otherwise leave the layout stream
// selected.
void LevelPlan::Destroyed() { EndLayout(); }

// Load-time checks -----------------------------------------------------------------------------

namespace {

// Finds a field among those the description holds; null means it is not there, and callers then
// use a fallback.
const bd::FieldDesc* FieldOf(const bd::ComponentDesc& c, const char* name) {
  for (const bd::FieldDesc& f : c.fields) {
    if (f.field && f.field->name == name) return &f;
  }
  return nullptr;
}

// `T` has to be exactly the type the value is held as: std::get_if does not convert, so a value of
// another type gives the fallback just as an absent field does. A fallback that differs from the
// class's own default would make the check judge a value the level never uses.
template <typename T>
T ValueOr(const bd::ComponentDesc& c, const char* name, T fallback) {
  const bd::FieldDesc* f = FieldOf(c, name);
  if (!f) return fallback;
  if (const T* v = std::get_if<T>(&f->value)) return *v;
  return fallback;
}

// Points a finding at the field itself, or at its component when the scene leaves the field out.
// The reference stays valid only as long as the description does.
const bd::SourceLoc& LocOf(const bd::ComponentDesc& c, const char* name) {
  const bd::FieldDesc* f = FieldOf(c, name);
  return f ? f->loc : c.loc;
}

const bd::ComponentDesc* ComponentOf(const bd::ObjectDesc& o, const bd::ClassInfo& cls) {
  for (const bd::ComponentDesc& c : o.components) {
    if (c.cls == &cls) return &c;
  }
  return nullptr;
}

// Borrows both pointers from the scene description, so it must not outlive the check.
struct BandDesc {
  const bd::ObjectDesc* object;
  const bd::ComponentDesc* band;
};

// Follows the same walk as LevelPlan::Started, own object first and then the children in order,
// but over descriptions. If one walk changes, the other has to change with it, or the check covers
// a different set of bands.
void CollectPlanParts(const bd::ObjectDesc& o, std::vector<BandDesc>& bands, int& themes) {
  if (const bd::ComponentDesc* b = ComponentOf(o, LevelBand::Info())) bands.push_back({&o, b});
  if (ComponentOf(o, LevelTheme::Info())) ++themes;
  for (const bd::ObjectDesc& c : o.children) CollectPlanParts(c, bands, themes);
}

// Appends each problem to `out` and carries on, so one load can report several. Each band's own
// values are tested first, then the ordinary bands' ranges are tested together for gaps and
// overlaps.
void CheckPlan(const bd::ObjectDesc& planObject, const bd::ComponentDesc& plan,
               std::vector<std::pair<bd::SourceLoc, std::string>>& out) {
  std::vector<BandDesc> bands;
  int themes = 0;
  CollectPlanParts(planObject, bands, themes);
  const std::string where = "LevelPlan on " + planObject.name;
  if (themes == 0) out.push_back({plan.loc, where + ": no LevelTheme among its children; the plan needs one look at least"});

  struct Range {
    int first, last;  // last INT_MAX: open
    const BandDesc* band;
  };
  std::vector<Range> ranges;
  bool hasBonus = false;
  for (const BandDesc& b : bands) {
    const bd::ComponentDesc& c = *b.band;
    const std::string name = "band " + b.object->name;
    const auto rows = ValueOr(c, "rows", std::vector<bd::TemplateRef>{});
    if (rows.size() < 3) {
      out.push_back({LocOf(c, "rows"), name + ": rows names " + std::to_string(rows.size()) +
                                           " cube-row template(s); the track builder draws from 3 at least"});
    }
    const auto segments = ValueOr(c, "segments", std::vector<bd::TemplateRef>{});
    if (segments.size() == 1) {
      out.push_back({LocOf(c, "segments"), name + ": segments names the ordinary and the final segment, or nothing"});
    }
    const auto hazards = ValueOr(c, "hazards", std::vector<bd::TemplateRef>{});
    const int hazardCount = ValueOr(c, "hazardCount", 0);
    // The limit is the size of the slot table, because LayHazards uses each slot at most once. A
    // count of 0 needs no hazards.
    const int slots = int(std::size(LevelPlan::kHazardSlots));
    if (hazardCount < 0 || hazardCount > slots || (hazardCount > 0 && hazards.empty())) {
      out.push_back({LocOf(c, "hazardCount"), name + ": hazardCount " + std::to_string(hazardCount) +
                                                  " needs hazards to draw from and at most " + std::to_string(slots) +
                                                  " slots"});
    }
    const float speed = ValueOr(c, "speed", 14.0f);
    if (speed < 10 || speed > 14) {
      out.push_back({LocOf(c, "speed"), name + ": speed " + bd::FormatValue(speed) + " lies outside the run's 10..14"});
    }
    const int obstacles = ValueOr(c, "numberOfobstacles", 9);
    if (obstacles < 0 || obstacles > 9) {
      out.push_back({LocOf(c, "numberOfobstacles"),
                     name + ": numberOfobstacles " + std::to_string(obstacles) +
                         " walks past slot 8 (z 310), whose next one lies beyond the finish; 0..9"});
    }
    const int balls = ValueOr(c, "numberOfBilles", 10);
    if (balls < 0 || balls > 10) {
      out.push_back({LocOf(c, "numberOfBilles"), name + ": numberOfBilles " + std::to_string(balls) +
                                                     " puts balls past the finish (slot 10 is at z 410); 0..10"});
    }
    // Bonus bands go through the value checks above but skip the ranges, because `bonusEvery`
    // decides their levels.
    if (ValueOr(c, "bonus", false)) {
      hasBonus = true;
      continue;
    }
    const auto levels = ValueOr(c, "levels", std::vector<int>{});
    // [4, 4] is a valid single level; [4, 2] and [0, 3] are not. A rejected band stays out of
    // `ranges`, so its levels may also be reported as a gap.
    if (levels.empty() || levels.size() > 2 || levels[0] < 1 || (levels.size() == 2 && levels[1] < levels[0])) {
      out.push_back({LocOf(c, "levels"), name + ": levels is [first, last] or [first] (open), from level 1 on"});
      continue;
    }
    ranges.push_back({levels[0], levels.size() == 2 ? levels[1] : INT_MAX, &b});
  }
  const int bonusEvery = ValueOr(plan, "bonusEvery", 5);
  if (bonusEvery > 0 && !hasBonus) {
    out.push_back({LocOf(plan, "bonusEvery"), where + ": bonus levels are on but no band has bonus: true"});
  }
  if (ranges.empty()) {
    out.push_back({plan.loc, where + ": no band of levels; every level from 1 on needs one"});
    return;
  }
  // Sorting lets a single pass find gaps and overlaps, whatever order the scene lists the bands
  // in. Being stable, it keeps scene order among bands with the same first level.
  std::stable_sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
  int next = 1;  // the first level not yet covered
  for (const Range& r : ranges) {
    const bd::SourceLoc& loc = LocOf(*r.band->band, "levels");
    const std::string name = "band " + r.band->object->name;
    if (next == INT_MAX) {
      out.push_back({loc, name + ": comes after the open band, which already covers every level"});
      continue;
    }
    // A gap is allowed when each level in it is a bonus level. With `bonusEvery` 5, bands [1, 4]
    // and [6] leave only level 5 open, which the bonus band fills; with [7] instead, level 6 ends
    // the loop with false and 5..6 is reported. Starting from false when bonuses are off also
    // avoids a remainder by zero.
    bool onlyBonus = hasBonus && bonusEvery > 0;
    for (int l = next; onlyBonus && l < r.first; ++l) onlyBonus = l % bonusEvery == 0;
    if (r.first > next && !onlyBonus) {
      out.push_back({loc, name + ": levels " + std::to_string(next) + ".." + std::to_string(r.first - 1) +
                              " are in no band (and not all bonus levels)"});
    } else if (r.first < next) {
      out.push_back({loc, name + ": level " + std::to_string(r.first) + " is in an earlier band too"});
    }
    // The maximum keeps a band inside an earlier one from moving the mark back: after [1, 6], band
    // [2, 3] leaves it at 7. INT_MAX is handled apart because adding 1 would overflow.
    next = r.last == INT_MAX ? INT_MAX : std::max(next, r.last + 1);
  }
  // No band was open, so the levels run out: [1, 4] and [5, 9] leave `next` at 10.
  if (next != INT_MAX) {
    const Range& last = ranges.back();
    out.push_back({LocOf(*last.band->band, "levels"),
                   "band " + last.band->object->name + ": the last band must be open ([first]) so that level " +
                       std::to_string(next) + " and every later one has a plan"});
  }
}

// Descends into the children as well, so a plan is found at any depth.
void CheckObjects(const std::vector<bd::ObjectDesc>& objects, std::vector<std::pair<bd::SourceLoc, std::string>>& out) {
  for (const bd::ObjectDesc& o : objects) {
    if (const bd::ComponentDesc* plan = ComponentOf(o, LevelPlan::Info())) CheckPlan(o, *plan, out);
    CheckObjects(o.children, out);
  }
}

}  // namespace

// An empty result means nothing to report, which is also the answer for a scene without a
// LevelPlan.
std::vector<std::pair<bd::SourceLoc, std::string>> CheckLevelPlan(const bd::SceneDesc& desc) {
  std::vector<std::pair<bd::SourceLoc, std::string>> out;
  CheckObjects(desc.objects, out);
  return out;
}

}  // namespace game
