#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/Rgba.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectDesc.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/TemplateRef.h"

namespace game {

/// One band of levels of the plan (assets/scenes/level/plan.yaml): what the track builder, the
/// ball spawner and the run are handed for each level in it. Pure data, read by `LevelPlan`;
/// it sits on a child object of the plan.
class LevelBand : public bd::Component {
  BD_COMPONENT(LevelBand)

 public:
  /// [first, last], or [first] for the open band that runs on for ever. Unused on the bonus band.
  std::vector<int> levels;
  /// The band played on every bonus level instead of the level's own band.
  bool bonus = false;
  /// Cube-row templates (the builder's CubeEmp), at least 3.
  std::vector<bd::TemplateRef> rows;
  /// Segment templates (ordinary, final; the builder's SpawnObjects); empty keeps the scene's.
  std::vector<bd::TemplateRef> segments;
  /// Ball templates (the spawner's SpawnObjects); empty keeps the scene's.
  std::vector<bd::TemplateRef> balls;
  int numberOfBilles = 10;
  int numberOfobstacles = 9;
  /// The spawner's side and full-width obstacles; unset keeps the scene's.
  bd::TemplateRef obstacle;
  bd::TemplateRef obstacleFull;
  /// Moving hazards (prop templates) laid on free stretches of the track; `hazardCount` of
  /// them, each drawn from the list, at hazard slots drawn without repeats.
  std::vector<bd::TemplateRef> hazards;
  int hazardCount = 0;
  /// A hazard laid at `LevelPlan::kLeadZ`, between the start pad's cubes and the first block:
  /// the first thing of the level to steer round. Unset: none.
  bd::TemplateRef lead;
  /// Scene objects kept away on these levels (the bonus level's gates, whose colour switches
  /// would turn its good balls bad).
  std::vector<bd::ObjectRef> hide;
  /// The run's speed at the start (the hole moves it within 10..14 afterwards).
  float speed = 14;
  /// A theme of its own; unset, the plan's rotation picks one.
  bd::ObjectRef theme;
  /// What the menu banner says about this band ("NEW HAZARD: SAWS"); empty: the theme's name.
  std::string teaches;
  /// The run-out's payout factor (the run machine's "payout").
  float payout = 1;
};

/// A look of the level: sky and fog, track slab, curbs, far scenery and side decorations. Pure
/// data on a child object of the plan; `LevelDress` applies it.
class LevelTheme : public bd::Component {
  BD_COMPONENT(LevelTheme)

 public:
  std::string title;
  bd::Rgba sky = bd::Rgba::FromBytes(57, 171, 255, 255);
  bd::Rgba slab = bd::Rgba::FromBytes(238, 238, 246, 255);
  bd::Rgba rail = bd::Rgba::FromBytes(255, 255, 255, 255);
  bd::Rgba far = bd::Rgba::FromBytes(160, 180, 215, 255);
  /// Side decorations, laid beside the track in turn.
  std::vector<bd::TemplateRef> decor;
};

/// The level plan step: before the track builder and the spawners start, it picks the band and
/// the theme of the level about to be built, hands the band's templates and counts to them, lays
/// the band's hazards, and switches the random generator to the level's layout stream (seeded by
/// the level and the install's seed), so the same level always gets the same layout. The play
/// stream takes over again at the level's first tick.
class LevelPlan : public bd::Behaviour {
  BD_COMPONENT(LevelPlan)

 public:
  void Started() override;
  void PhysicsStep() override;
  void Frame() override;
  void Destroyed() override;

  /// Runs after the level counter (-100), before the builders (0).
  static constexpr int kOrder = -50;
  /// The preference key of the install's seed: drawn once, on the first level start.
  static constexpr const char* kInstallSeedKey = "InstallSeed";
  /// Where hazards may go (world z): clear of the obstacle slots, the gates and the finish.
  static constexpr float kHazardSlots[] = {50, 80, 135, 160, 185, 245, 272, 330, 352, 372};
  /// Where a band's lead hazard goes (world z): past the start pad's cubes (z 8 to 14), 11
  /// before the first block.
  static constexpr float kLeadZ = 24;
  /// The install seed that `--seed N` stores: never 0, which reads as absent.
  static int InstallSeedFrom(uint64_t seed);

  /// The seed of level `level`'s layout stream for the install seed `install`.
  static uint64_t LayoutSeed(int install, int level);

  /// The band that level `level` plays (the bonus band on bonus levels), none without bands.
  const LevelBand* BandFor(int level) const;
  const LevelTheme* ThemeFor(int level) const;
  bool IsBonus(int level) const;
  /// What the menu says the level brings: "BONUS LEVEL", the band's lesson, or the theme.
  std::string Brings(int level) const;
  const LevelTheme* theme() const { return theme_; }

  /// The object with RandomPlat and colorMat.
  bd::ObjectRef builder;
  /// The object with randombille.
  bd::ObjectRef spawner;
  /// The object whose machine holds "speed" and "payout".
  bd::ObjectRef run;
  /// A label that shows what the level brings (the menu's banner); optional.
  bd::ObjectRef banner;
  /// Every `bonusEvery`-th level plays the bonus band; 0: no bonus levels.
  int bonusEvery = 5;
  /// The rotation of themes changes every `themeEvery` levels.
  int themeEvery = 3;

  // What was chosen, for the driver and tests.
  int level = 0;
  int installSeed = 0;
  std::string band;
  std::string themeName;
  bool isBonus = false;

 private:
  int InstallSeed();
  void Hand(const LevelBand& b);
  void LayHazards(const LevelBand& b);
  void EndLayout();

  std::vector<const LevelBand*> bands_;
  const LevelBand* bonus_ = nullptr;
  std::vector<const LevelTheme*> themes_;
  const LevelTheme* theme_ = nullptr;
  bool layoutOpen_ = false;
};

/// The plan's load-time checks over a whole scene: every band names at least 3 rows, bands
/// cover every level from 1 on without gaps or overlaps and end with an open band, there is a
/// bonus band when bonus levels are on, and at least one theme. Each problem with its place.
std::vector<std::pair<bd::SourceLoc, std::string>> CheckLevelPlan(const bd::SceneDesc& desc);

}  // namespace game
