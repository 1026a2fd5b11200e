#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <nlohmann/json.hpp>

#include "platform/input/TouchInput.h"
#include "platform/machine/Machine.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/UiLayout.h"
#include "progress/levelPlayer.h"
#include "run/move.h"
#include "score/ScoreAll.h"

namespace bd {

namespace {

// The run's machine and the names of its states: the menu, the run, and the two end screens
// ("Lost" is the losing hit, "Failed" the fail screen a second later). A flow without "Won" ends
// a won level in "Tally".
constexpr const char* kRunFlow = "RunFlow";
constexpr const char* kKickButton = "Menu/KickPanel/KickButton";
// The buttons that go on from the end screens; a flow without them takes a tap anywhere.
constexpr const char* kNextButton = "Canvas/EndScreen/Next";
constexpr const char* kRetryButton = "Canvas/FailScreen/Retry";
bool HasState(const Machine& m, std::string_view name) {
  for (const StateDef& s : m.def().states) {
    if (s.name == name) return true;
  }
  return false;
}
bool IsLost(std::string_view s) { return s == "Lost" || s == "Failed"; }

// The ball tags; which of them is good is read from the colours.
constexpr const char* kBallTags[] = {"bille", "badbille", "badbille1", "bille1", "badbille2"};

constexpr double kLeftBound = -2.6, kRightBound = 2.5;  // where the runner may go
constexpr double kHorizon = 30;                         // how far ahead the bot looks (units)
constexpr double kInSight = 80;                         // how far ahead the track shows on screen
constexpr double kStuckSeconds = 600;                   // game time after which a level is stuck
constexpr int kEndScreenFrames = 60;                    // a second on the end screen before the tap
// What the bot thinks things are worth (obstacles: see PlanTarget).
constexpr double kCube = 3, kGoodBall = 8, kBadBall = -10, kObstacle = -40;

std::optional<float> RunVar(Machine& m, std::string_view name) {
  const int i = m.FindVariable(name);
  if (i < 0) return std::nullopt;
  if (const float* f = std::get_if<float>(&m.Variable(i))) return *f;
  if (const int* n = std::get_if<int>(&m.Variable(i))) return float(*n);
  return std::nullopt;
}

/// Half the world extent of the object's collider (or of its unit mesh when it has none) along
/// x and along z.
void HalfExtents(const SceneObject& o, double& hx, double& hz) {
  Vec3 size = Vec3::One();
  if (const Collider* c = o.TryGet<Collider>()) {
    if (c->shape == "box") {
      size = c->size;
    } else if (c->shape == "sphere") {
      size = Vec3::One() * (2 * c->radius);
    } else {
      size = {2 * c->radius, c->height, 2 * c->radius};
    }
  }
  const Vec3 s = o.lossyScale();
  const Vec3 e{size.x * s.x * 0.5f, size.y * s.y * 0.5f, size.z * s.z * 0.5f};
  const Quat q = o.rotation();
  const Vec3 ax = q.Rotate({e.x, 0, 0}), ay = q.Rotate({0, e.y, 0}), az = q.Rotate({0, 0, e.z});
  hx = std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x);
  hz = std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z);
}

/// The runner's body: the first object under it tagged "stickcolor" (the edge rails share the tag).
const SceneObject* BodyOf(const SceneObject& o) {
  for (const SceneObject* c : o.children()) {
    if (c->tag() == "stickcolor") return c;
    if (const SceneObject* b = BodyOf(*c)) return b;
  }
  return nullptr;
}

bool SameColour(const Rgba& a, const Rgba& b) {
  return std::fabs(a.r - b.r) < 0.02f && std::fabs(a.g - b.g) < 0.02f && std::fabs(a.b - b.b) < 0.02f;
}

/// Whole numbers print as integers, others with two decimals.
nlohmann::ordered_json Number(double v) {
  const double r = std::round(v * 100) / 100;
  if (r == std::floor(r) && std::fabs(r) < 1e9) return static_cast<int64_t>(r);
  return r;
}

nlohmann::ordered_json Maybe(const std::optional<float>& v) {
  return v ? Number(*v) : nlohmann::ordered_json();
}

}  // namespace

std::string LevelReport::Json() const {
  nlohmann::ordered_json j;
  j["level"] = level;
  j["result"] = won ? "win" : "fail";
  j["seconds"] = Number(seconds);
  j["cubes"] = cubes;
  j["lost"] = lost;
  j["kicked"] = Maybe(kicked);
  j["good"] = Maybe(good);
  j["bad"] = Maybe(bad);
  j["multiplier"] = Maybe(multiplier);
  j["score"] = score;
  j["diamonds"] = Maybe(diamonds);
  j["kick"] = kick;
  j["layout"] = layout;
  return j.dump();
}

Autoplay::Autoplay(Engine& engine, const AutoplayOptions& options)
    : engine_(engine), input_(*TouchInput::Find(engine)), options_(options), rng_(options.seed ^ 0x5eedb07ULL) {
  options_.skill = std::clamp(options_.skill, 0.0, 1.0);
}

Machine* Autoplay::RunMachine() {
  if (!runFlow_) {
    // A new scene (the first, or the next level's): back to the menu with no finger down.
    runFlow_ = engine_.scene().FindPath(kRunFlow, false);
    if (!runFlow_) return nullptr;
    phase_ = Phase::Menu;
    waitFrames_ = 2;
    purchaseTries_ = 0;
    fingerDown_ = false;
    pending_.clear();
    seen_.clear();
    layout_ = LayoutHash();
  }
  return runFlow_->TryGet<Machine>();
}

void Autoplay::Tap(Vec2 point) {
  int finger = 0;
  for (const Touch& t : input_.touches()) finger = std::max(finger, t.fingerId + 1);
  if (fingerDown_) finger = std::max(finger, fingerId_ + 1);
  input_.Feed({TouchEvent::Kind::Down, finger, point}, 0);
  input_.Feed({TouchEvent::Kind::Up, finger, point}, 1);
}

void Autoplay::StartFinger() {
  const Screen& s = engine_.screen();
  finger_ = {float(s.width) * 0.5f, float(s.height) * 0.6f};
  fingerId_ = 0;
  for (const Touch& t : input_.touches()) fingerId_ = std::max(fingerId_, t.fingerId + 1);
  input_.Feed({TouchEvent::Kind::Down, fingerId_, finger_});
  fingerDown_ = true;
}

void Autoplay::LiftFinger() {
  if (!fingerDown_) return;
  input_.Feed({TouchEvent::Kind::Up, fingerId_, finger_});
  fingerDown_ = false;
}

std::optional<LevelReport> Autoplay::BeforeFrame() {
  Machine* run = RunMachine();
  if (!run) return std::nullopt;
  const std::string_view state = run->stateName();
  const bool won = state == "Won" || (state == "Tally" && !HasState(*run, "Won"));
  const Screen& screen = engine_.screen();
  const Vec2 centre{float(screen.width) * 0.5f, float(screen.height) * 0.5f};

  if (state == "Ready") {
    if (waitFrames_ > 0) {
      --waitFrames_;
      return std::nullopt;
    }
    // The kick upgrade first, while its button is bright; a tap that bought nothing ends it.
    const int kick = engine_.prefs().GetInt("Kicklvl");
    const bool lastBought = purchaseTries_ == 0 || kick > kickBefore_;
    SceneObject* button = engine_.scene().FindPath(kKickButton, false);
    Vec2 p;
    if (lastBought && purchaseTries_ < 20 && button && button->ActiveInHierarchy() &&
        ScreenPointOf(*button, screen, p)) {
      kickBefore_ = kick;
      ++purchaseTries_;
      Tap(p);
      waitFrames_ = 15;
      return std::nullopt;
    }
    Tap(centre);
    waitFrames_ = 30;  // tap again if the menu did not take it
    return std::nullopt;
  }

  if (state == "Running") {
    if (phase_ != Phase::Running) {
      phase_ = Phase::Running;
      // Another go at the level that beat it: the same layout, so the same steering would lose
      // the same way. Like a player trying again, it aims a little differently each time (at
      // full skill only; a clumsier bot varies anyway).
      const int level = game::levelPlayer::thelevel;
      tries_ = level == lastLevel_ && !lastWon_ ? tries_ + 1 : 0;
      runStart_ = engine_.time().gameTime();
      diamondsBefore_ = engine_.prefs().GetInt("Diamsus");
      mostCubes_ = 0;
      lostCubes_ = 0;
      stack_ = 0;
      replanIn_ = 0;
      pending_.clear();
      target_ = 0;
    }
    const int stack = int(engine_.scene().CountWithTag("Respawn"));
    lostCubes_ += std::max(0, stack_ - stack);
    stack_ = stack;
    mostCubes_ = std::max(mostCubes_, stack_);
    if (options_.skill > 0) Steer(*run);
    return std::nullopt;
  }

  if (won || IsLost(state)) {
    if (phase_ != Phase::End) {
      phase_ = Phase::End;
      LiftFinger();
      waitFrames_ = kEndScreenFrames;
      return Report(*run, won);
    }
    if (--waitFrames_ <= 0) {
      // The screen's button once it shows (the fail screen waits a second, NEXT waits for the
      // diamonds), else the screen's centre.
      Vec2 p = centre;
      SceneObject* button = engine_.scene().FindPath(won ? kNextButton : kRetryButton, true);
      if (button && (!button->ActiveInHierarchy() || !ScreenPointOf(*button, screen, p))) return std::nullopt;
      Tap(p);
      waitFrames_ = kEndScreenFrames;  // again, if the screen was not ready for it
    }
    return std::nullopt;
  }

  // Between the run and its end screen (the kick): hands off.
  LiftFinger();
  return std::nullopt;
}

void Autoplay::Steer(Machine& run) {
  if (!runner_) runner_ = engine_.scene().FindPath("Runner", false);
  SceneObject* runner = runner_.Get();
  if (!runner) return;
  const double s = options_.skill;
  const long long frame = engine_.time().frameCount();
  if (--replanIn_ <= 0) {
    replanIn_ = 2 + int(std::lround((1 - s) * 10));  // a thirtieth of a second at best
    double t = PlanTarget(*runner, run);
    if (s < 1) t += std::normal_distribution<double>(0, (1 - s) * 0.8)(rng_);
    else if (tries_ > 0) t += std::normal_distribution<double>(0, 0.1 * std::min(tries_, 4))(rng_);
    pending_.push_back({frame + std::lround((1 - s) * 20), std::clamp(t, kLeftBound, kRightBound)});
  }
  while (!pending_.empty() && pending_.front().frame <= frame) {
    target_ = pending_.front().x;
    pending_.pop_front();
  }

  if (!fingerDown_) {
    StartFinger();
    return;
  }
  const double vmax = (4 + 8 * s) / 60;  // units a frame
  const double dx = std::clamp(target_ - double(runner->position().x), -vmax, vmax);
  if (std::fabs(dx) < 0.005) return;
  const game::move* m = runner->TryGet<game::move>();
  const double gain = m && m->movementSpeed > 0 ? m->movementSpeed : 1180.0 / engine_.screen().width * 0.5;
  // The runner moves by pixels times the frame's time times the gain (in a window the frame time
  // varies; headless it is a sixtieth).
  const double ft = engine_.time().frameTime() > 0 ? engine_.time().frameTime() : engine_.headlessFrame();
  const double px = dx / (ft * gain);
  const float nx = finger_.x + float(px);
  if (nx < 1 || nx > float(engine_.screen().width - 1)) {
    // Out of room at the edge of the screen: lift, put the finger down again in the middle.
    LiftFinger();
    return;
  }
  finger_.x = nx;
  input_.Feed({TouchEvent::Kind::Move, fingerId_, finger_});
}

void Autoplay::Watch(const SceneObject* o, double x) {
  const double now = engine_.time().gameTime();
  auto [it, fresh] = seen_.try_emplace(o, Seen{x, x, x, now});
  Seen& w = it->second;
  if (now <= w.lastT) return;
  const double v = (x - w.lastX) / (now - w.lastT);
  const int dir = v > 1e-3 ? 1 : v < -1e-3 ? -1 : 0;
  if (dir != 0 && w.direction != 0 && dir != w.direction) ++w.turns;
  if (dir != 0) w.direction = dir;
  w.fastest = std::max(w.fastest, std::fabs(v));
  w.minX = std::min(w.minX, x);
  w.maxX = std::max(w.maxX, x);
  w.lastX = x, w.lastT = now;
}

double Autoplay::PlanTarget(const SceneObject& runner, Machine& run) {
  Scene& scene = engine_.scene();
  const double rx = runner.position().x, rz = runner.position().z;
  const double speed = std::max(1.0f, RunVar(run, "speed").value_or(14));
  const double s = options_.skill;
  const double vmax = 4 + 8 * s;
  const double delay = (1 - s) * 20 / 60.0;
  const bool stackEmpty = stack_ == 0;

  double holeZ = rz + 3, holeHalf = 0.5, holeHalfZ = 0.5;
  if (!hole_) hole_ = scene.FindPath("Hole", false);
  if (!hole_) hole_ = scene.FindWithTag("GameController");
  if (SceneObject* hole = hole_.Get()) {
    HalfExtents(*hole, holeHalf, holeHalfZ);
    holeZ = hole->position().z;
  }
  std::optional<Rgba> mine;
  if (!body_) body_ = const_cast<SceneObject*>(BodyOf(runner));
  if (const SceneObject* body = body_.Get()) {
    if (const Renderer* r = body->TryGet<Renderer>()) mine = r->sharedMaterial().color();
  }

  struct Item {
    double x, reach;
    double t0, t1;  // when the item starts and stops touching (seconds from now)
    double weight;
    bool urgent;    // obstacles count in full however far ahead
  };
  std::vector<Item> items;
  // `from`: the z of what meets the item (the runner, or the hole); `half`: its half extents.
  auto add = [&](SceneObject* o, double weight, double fromZ, double myHalf, double myHalfZ, double margin,
                 bool urgent = false) {
    const Vec3 p = o->position();
    const double dz = p.z - fromZ;
    // A moving obstacle is watched from as far as it shows on screen at full skill; a clumsier
    // player notices it later, at half skill only within the horizon it plans for.
    const double sight = kHorizon + 8 + std::max(0.0, 2 * s - 1) * (kInSight - kHorizon - 8);
    if (dz < -8 || dz > (urgent ? sight : kHorizon + 8)) return;
    if (urgent) Watch(o, p.x);
    if (dz > kHorizon + 8) return;  // far off before measuring it
    double hx, hz;
    HalfExtents(*o, hx, hz);
    const double t0 = (dz - hz - myHalfZ) / speed, t1 = (dz + hz + myHalfZ) / speed;
    double x = p.x;
    if (urgent) {
      // An obstacle may be moving: count it over the x it will cover while it touches.
      Seen& w = seen_.at(o);
      const double centre = (w.minX + w.maxX) / 2, amplitude = (w.maxX - w.minX) / 2;
      double lo = w.minX, hi = w.maxX;
      if (w.turns >= 2 && amplitude > 0.05 && w.fastest > 0) {
        // Seen from end to end: it swings like a pendulum about the middle of its stretch.
        const double pace = w.fastest / amplitude;
        const double s0 = std::clamp((p.x - centre) / amplitude, -1.0, 1.0);
        const double phase = w.direction >= 0 ? std::asin(s0) : M_PI - std::asin(s0);
        lo = hi = p.x;
        const double from = std::max(0.0, t0), to = std::max(from, t1);
        for (int k = 0; k <= 6; ++k) {
          const double at = centre + amplitude * std::sin(phase + pace * (from + (to - from) * k / 6));
          lo = std::min(lo, at), hi = std::max(hi, at);
        }
      }
      x = (lo + hi) / 2;
      hx += (hi - lo) / 2;
    }
    if (t1 < 0 || t0 > kHorizon / speed) return;
    items.push_back({x, hx + myHalf + margin, std::max(0.0, t0), t1, weight, urgent});
  };
  // A short stack is one hit from a failed level: cubes count for more then.
  const double cube = kCube + 8.0 / (1 + stack_);
  for (SceneObject* o : scene.FindAllWithTag("PickUp")) add(o, cube, rz, 0.5, 0.5, -0.15);
  // The good balls wear the runner's colour. The body is painted a shade off the balls' colour
  // (darker, or lighter after a switch), so the good colour is the balls' colour nearest to it.
  struct Ball {
    SceneObject* object;
    Rgba colour;
  };
  std::vector<Ball> balls;
  std::optional<Rgba> good;
  float nearest = 1e9f;
  for (const char* tag : kBallTags) {
    for (SceneObject* o : scene.FindAllWithTag(tag)) {
      const Renderer* r = o->TryGet<Renderer>();
      if (!r) continue;
      const Rgba c = r->sharedMaterial().color();
      balls.push_back({o, c});
      if (!mine) continue;
      const float d = std::fabs(c.r - mine->r) + std::fabs(c.g - mine->g) + std::fabs(c.b - mine->b);
      if (d < nearest) nearest = d, good = c;
    }
  }
  // Past the next colour gate the good colour is yet to come: a ball the hole reaches after the
  // runner has passed that gate counts for nothing yet.
  double nextGate = 1e9;
  for (SceneObject* g : scene.FindAllWithTag("Gate")) {
    if (g->position().z > rz) nextGate = std::min(nextGate, double(g->position().z));
  }
  for (const Ball& b : balls) {
    if (b.object->position().z - (holeZ - rz) > nextGate) continue;
    const bool isGood = good && SameColour(b.colour, *good);
    add(b.object, isGood ? kGoodBall : kBadBall, holeZ, holeHalf, holeHalfZ, isGood ? -0.1 : 0.15);
  }
  for (SceneObject* o : scene.FindAllWithTag("Obstacle")) add(o, stackEmpty ? -1000 : kObstacle, rz, 0.5, 0.5, 0.2, true);

  const double dodge = delay + (kRightBound - kLeftBound) / vmax + 0.1;
  // What each item is worth when it is met, and the stretch of x it is met within: the same for
  // every way considered, so worked out once.
  // An obstacle farther off than the time it takes to cross the track can still be dodged after
  // the cube or ball on the way to it: it only tips the balance then, and by as much whether the
  // stack is empty or not (what an empty stack makes deadly is a hit, not the step towards a cube
  // first: a starter cube on the side of the first block is for taking).
  struct Reach {
    double lo, hi, value;
  };
  std::vector<Reach> reach;
  reach.reserve(items.size());
  for (const Item& it : items) {
    const double urgent = it.t0 > dodge ? 0.05 * std::max(it.weight, kObstacle) : it.weight;
    reach.push_back({it.x - it.reach, it.x + it.reach, it.urgent ? urgent : it.weight / (1 + 0.5 * it.t0)});
  }
  // Each way considered: hold the present x for `hold` seconds, then head for x. Holding first is
  // how a runner threads a gap and then steps round what lies just past it; while the best way
  // starts with a hold, the target is where the runner is.
  //
  // Heading for x at full speed after the delay and the hold, the runner meets an item if the
  // stretch of x it covers while the item touches comes within reach. That stretch only moves
  // right as x does, so the targets that meet an item are one run of neighbours: found by halving
  // at each end, and the item's value added to their scores (each target's score still sums its
  // items in their order).
  constexpr double kHolds[] = {0, 0.15, 0.3};
  constexpr int kTargets = 52;
  double best = rx, bestScore = -1e18;
  for (const double hold : kHolds) {
    double score[kTargets];
    for (int i = 0; i < kTargets; ++i) {
      const double x = kLeftBound + 0.1 * i;
      score[i] = -0.05 * std::fabs(x - rx) - 0.01 * hold;
    }
    for (size_t k = 0; k < items.size(); ++k) {
      const double t0 = vmax * std::max(0.0, items[k].t0 - delay - hold);
      const double t1 = vmax * std::max(0.0, items[k].t1 - delay - hold);
      const double lo = reach[k].lo, hi = reach[k].hi;
      auto stretch = [&](int i, double& a, double& b) {
        const double dx = kLeftBound + 0.1 * i - rx;
        a = rx + std::clamp(dx, -t0, t0), b = rx + std::clamp(dx, -t1, t1);
      };
      // The first target whose stretch is not wholly left of the item, then the first from
      // there wholly right of it.
      auto first = [&](int l, auto&& past) {
        int h = kTargets;
        while (l < h) {
          const int m = (l + h) / 2;
          double a, b;
          stretch(m, a, b);
          if (past(a, b)) h = m;
          else l = m + 1;
        }
        return l;
      };
      const int from = first(0, [&](double a, double b) { return !(std::max(a, b) <= lo); });
      const int to = first(from, [&](double a, double b) { return std::min(a, b) >= hi; });
      for (int i = from; i < to; ++i) score[i] += reach[k].value;
    }
    for (int i = 0; i < kTargets; ++i) {
      const double x = kLeftBound + 0.1 * i;
      if (hold > 0 && std::fabs(x - rx) < 0.05) continue;  // the same as holding without an end
      if (score[i] > bestScore + 1e-9) {
        bestScore = score[i];
        best = hold > 0 ? rx : x;
      }
    }
  }
  return best;
}

LevelReport Autoplay::Report(Machine& run, bool won) {
  LevelReport r;
  r.level = game::levelPlayer::thelevel;
  lastLevel_ = r.level;
  lastWon_ = won;
  r.won = won;
  r.seconds = engine_.time().gameTime() - runStart_;
  r.cubes = mostCubes_;
  r.lost = lostCubes_;
  r.kicked = RunVar(run, "cubesKicked");
  r.good = RunVar(run, "goodBalls");
  r.bad = RunVar(run, "badBalls");
  r.multiplier = RunVar(run, "multiplier");
  r.diamonds = RunVar(run, "diamondsEarned");
  // A flow without the variable: what the end screen committed.
  if (!r.diamonds && won) r.diamonds = float(engine_.prefs().GetInt("Diamsus") - diamondsBefore_);
  if (SceneObject* label = engine_.scene().FindPath("Canvas/ScoreText", true)) {
    if (const game::ScoreAll* score = label->TryGet<game::ScoreAll>()) r.score = score->i;
  }
  r.kick = std::max(1, engine_.prefs().GetInt("Kicklvl"));
  r.layout = layout_;
  return r;
}

std::string Autoplay::LayoutHash() {
  // What the level laid out, as the scene starts: every cube and ball where it lies, and every
  // obstacle by its place along the track (a moving one's x depends on the moment).
  uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= uint64_t(v >> (8 * i)) & 0xff;
      h *= 1099511628211ULL;
    }
  };
  Scene& scene = engine_.scene();
  auto walk = [&](const char* tag, bool withX) {
    std::vector<std::pair<int64_t, int64_t>> at;
    for (const SceneObject* o : scene.FindAllWithTag(tag)) {
      const Vec3 p = o->position();
      at.push_back({std::lround(p.z * 10), withX ? std::lround(p.x * 10) : 0});
    }
    std::sort(at.begin(), at.end());
    mix(int64_t(at.size()));
    for (const auto& [z, x] : at) mix(z), mix(x);
  };
  walk("PickUp", true);
  for (const char* tag : kBallTags) walk(tag, true);
  walk("Obstacle", false);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

int Autoplay::Run(std::ostream& out, std::ostream& err) {
  int done = 0;
  double since = engine_.time().gameTime();
  while (done < options_.levels) {
    if (std::optional<LevelReport> r = BeforeFrame()) {
      out << r->Json() << std::endl;
      ++done;
      since = engine_.time().gameTime();
      if (done == options_.levels) break;
    }
    engine_.RunFrame(engine_.headlessFrame());
    if (engine_.time().gameTime() - since > kStuckSeconds) {
      Machine* run = RunMachine();
      err << "autoplay: level " << game::levelPlayer::thelevel << " did not end in " << kStuckSeconds
          << " s of game time (the run's state: " << (run ? std::string(run->stateName()) : "none") << ")\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace bd
