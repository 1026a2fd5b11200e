#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math/Vec2.h"
#include "platform/scene/ObjectRef.h"

namespace bd {

class Engine;
class Machine;
class SceneObject;
class TouchInput;

struct AutoplayOptions {
  int levels = 3;      ///< level attempts to play (a failed level and its retry are two)
  double skill = 1;    ///< 0: never steers; 1: steers at once and exactly
  uint64_t seed = 1;   ///< the bot's own draws (reaction, noise); never the game's generator
};

/// What one level attempt came to: one JSON line on stdout.
struct LevelReport {
  int level = 0;
  bool won = false;
  double seconds = 0;            ///< game time from the start tap to the end screen
  int cubes = 0;                 ///< the most cubes on the stack during the run
  int lost = 0;                  ///< cubes the stack lost during the run (one per obstacle hit)
  std::optional<float> kicked, good, bad, multiplier, diamonds;
  int score = 0;
  int kick = 0;                  ///< the kick level the level was played with
  std::string layout;            ///< a hash of where the level put its cubes, balls and obstacles
  std::string Json() const;
};

/// A player that plays the level through the touch queue a finger uses. It reads the scene
/// (positions, tags, colours, the run's machine) to decide, and acts only by touching: a tap
/// on the kick button when it is bright, a tap away from the buttons to start, one finger held
/// down and dragged to steer, a tap on the end screens.
class Autoplay {
 public:
  Autoplay(Engine& engine, const AutoplayOptions& options);

  /// Plays until `levels` attempts have ended, printing one line per attempt on `out`. 0 when
  /// they all ended; 1 (with a line on `err`) when a level got stuck.
  int Run(std::ostream& out, std::ostream& err);

  /// Decides and feeds this frame's touches; the caller then runs the frame. Returns the report
  /// of an attempt that ended in this frame's state.
  std::optional<LevelReport> BeforeFrame();

 private:
  enum class Phase { Menu, Running, End };

  Machine* RunMachine();
  void Tap(Vec2 point);
  void StartFinger();
  void LiftFinger();
  void Steer(Machine& run);
  double PlanTarget(const SceneObject& runner, Machine& run);
  LevelReport Report(Machine& run, bool won);
  std::string LayoutHash();
  void Watch(const SceneObject* o, double x);

  Engine& engine_;
  TouchInput& input_;
  AutoplayOptions options_;
  std::mt19937_64 rng_;

  ObjectRef runFlow_, runner_, hole_, body_;
  Phase phase_ = Phase::Menu;
  int waitFrames_ = 0;        // frames before the next menu or end-screen tap
  int purchaseTries_ = 0;     // kick-button taps this menu visit
  int kickBefore_ = 0;        // the kick level before the last purchase tap
  bool fingerDown_ = false;
  Vec2 finger_;
  double runStart_ = 0;
  int diamondsBefore_ = 0;
  int mostCubes_ = 0;
  int lostCubes_ = 0;
  int stack_ = 0;             // cubes on the stack in this frame
  // Steering with reaction: targets wait in a queue for `delay` frames before they act.
  struct Pending {
    long long frame;  // when it acts
    double x;
  };
  std::deque<Pending> pending_;
  double target_ = 0;
  int replanIn_ = 0;
  int fingerId_ = 0;
  std::string layout_;        // the hash of this scene's layout, taken as it starts
  int lastLevel_ = 0;         // the level of the last attempt, and whether it was won
  bool lastWon_ = true;
  int tries_ = 0;             // how many times in a row this level has beaten it so far
  // What the bot has seen of each obstacle while in view: the sideways stretch it covered, and
  // for one that swings, its pace and how often it turned. A swing watched from end to end is
  // timed (where it will be when the runner gets there); until then the whole stretch seen is
  // kept clear of, as a player who has just noticed it swinging would.
  struct Seen {
    double minX, maxX;
    double lastX, lastT;
    double fastest = 0;   // the highest sideways speed seen
    int direction = 0;    // -1, 0, 1: where it went last
    int turns = 0;        // changes of direction seen
  };
  std::unordered_map<const SceneObject*, Seen> seen_;
};

}  // namespace bd
