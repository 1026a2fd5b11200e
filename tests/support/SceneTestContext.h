#pragma once

// The one way the tests build a scene: an engine over a scene written inline in YAML or read from
// a file, with the player's data in memory, a data directory of its own and a capture of the
// debug log. What differs between tests is said in the options, not by another fixture.
//
//   bdtest::SceneTestContext s(R"(
//   objects:
//     - name: Saw
//       components:
//         - scieRotate: {rotationSpeed: 90}
//   )");
//   s.Steps(50);   // 50 frames of exactly one 0.02 s physics step each: 1 s of game time
//   EXPECT_NEAR(s.Object("Saw").rotation().ToEuler().z, 270, 1e-3);
//
//   bdtest::SceneTestContext game;             // nothing loaded yet
//   game.prefs.SetInt("Diamsus", 500);         // what the player already has
//   game.LoadLevel();                          // the shipped level
//   game.Call("GameStatus", "SaveKicklvl");
//   EXPECT_EQ(game.Text("KickTxt2"), "LVL 2");
//
// A scene that does not load fails the test with every message of the loader, and throws; so
// does a path that names no object.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/gl/GlRenderDevice.h"
#include "platform/ui/RenderSystem.h"
#include "backends/yaml/SceneRegistry.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/input/TouchInput.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Value.h"
#include "platform/storage/Prefs.h"
#include "support/TempDir.h"

namespace bd {
class SdlVideo;
struct SceneDesc;
struct SceneLoadResult;
}  // namespace bd

namespace game {
class GameStatus;
}

namespace bdtest {

/// Puts the game's process-wide state back as a fresh process has it: the saved level (1), the
/// level counters (0), the hub pointer and the last level sent with an event.
void ResetGameStatics();

struct SceneOptions {
  /// Which classes a scene may name: the whole game's, or the engine's alone (the engine's own
  /// tests, which must not lean on the game).
  enum class Classes { Game, Platform };
  Classes classes = Classes::Game;
  std::vector<const bd::ClassInfo*> extra = {};  ///< test-only classes the scene may name as well
  /// The game's frame systems (touch input, UI, physics, machines, notices); off, frames run the
  /// scene's behaviours alone (and whatever the test adds with engine().AddSystem()).
  bool gameSystems = true;
  /// The real renderer drawing into SDL's offscreen surface (no display needed), for Capture().
  bool offscreenGl = false;
  int screenWidth = bd::Screen::kHeadlessWidth;
  int screenHeight = bd::Screen::kHeadlessHeight;
  uint64_t seed = 12345;  ///< the random generator's seed, set before the scene loads
  /// Leaves the random generator and the game's statics (the level counters) as the test set
  /// them before making the context, instead of seeding with `seed` and starting as a fresh
  /// process: for tests that seed and set the level themselves, scene after scene.
  bool keepProcessState = false;
  std::map<std::string, int> prefs = {};  ///< the preference store before the scene starts
  bd::Prefs* store = nullptr;  ///< a store of the test's (one on disk) instead of `prefs`
};

/// For the engine's own tests: the platform's classes and no system but those the test adds
/// (its own UI or touch input, to push events straight in), on top of `o`.
inline SceneOptions EngineOnly(SceneOptions o = {}) {
  o.classes = SceneOptions::Classes::Platform;
  o.gameSystems = false;
  return o;
}

class SceneTestContext {
 public:
  /// Nothing loaded yet: set up `prefs`, the save file or systems, then Load().
  explicit SceneTestContext(SceneOptions options = {});
  /// Loads and starts `yaml` at once.
  explicit SceneTestContext(const std::string& yaml, SceneOptions options = {});
  ~SceneTestContext();
  SceneTestContext(const SceneTestContext&) = delete;
  SceneTestContext& operator=(const SceneTestContext&) = delete;

  /// The shipped level scene (assets/scenes/level.yaml).
  static std::string LevelScenePath();

  // Loading.
  bd::Scene& Load(const std::string& yaml, const std::string& name = "test.yaml");
  bd::Scene& LoadFile(const std::string& path);
  bd::Scene& LoadLevel() { return LoadFile(LevelScenePath()); }
  /// Starts a description parsed once before (ParseSceneFile), for a test that starts the same
  /// scene many times.
  bd::Scene& Load(const std::shared_ptr<const bd::SceneDesc>& desc);
  /// Starts the scene again from its description, as the flow does between levels.
  void Reload() { engine_->Reload(); }
  bool loaded() const { return engine_->HasScene(); }

  // Time.
  /// `n` frames of exactly one physics step each (0.02 s unless the test set another).
  void Steps(int n);
  /// `n` headless frames of 1/60 s (five physics steps every six frames).
  void Frames(int n) { engine_->RunFrames(n); }

  // Finding.
  /// The first object at `path` in scene order ("Rig/MainCamera"), inactive ones included.
  bd::SceneObject& Object(std::string_view path);
  /// Whether an object at `path` is still in the scene (destruction lands at the end of a frame).
  bool Exists(std::string_view path);
  bool Active(std::string_view path) { return Object(path).ActiveInHierarchy(); }
  template <typename T>
  T& Get(std::string_view path) {
    return Object(path).Get<T>();
  }
  /// The text of the label on the object at `path`.
  std::string Text(std::string_view path);
  /// The game's hub (the GameStatus object's behaviour).
  game::GameStatus& Hub();

  // Acting.
  /// Feeds one finger event for the next frame (needs the game's systems).
  void Touch(bd::TouchEvent::Kind kind, float x, float y, int finger = 0);
  /// Invokes an operation by name, as the scene's flow does, on the object at `path`. Fails the
  /// test when the object has no such operation or the call raised a platform error.
  void Call(std::string_view path, std::string_view operation, const bd::Value& arg = {});

  // Reading.
  /// Whether any "error in ..." line was logged.
  bool LoggedError() const { return log.ContainsPrefix("error in "); }
  /// What the renderer drew last (offscreenGl only); ok() says whether it opened.
  bd::Pixels Capture();
  bool ok() const { return !options_.offscreenGl || renderer_ != nullptr; }

  bd::Engine& engine() { return *engine_; }
  bd::Scene& scene();
  bd::TouchInput& input();
  std::string SavePath() const { return dataDir.File("Burrowdash.dat"); }

  TempDir dataDir;
  bd::LogCapture log;
  bd::MemoryPrefs prefs;
  bd::MemoryAnalytics analytics;

 private:
  bd::Scene& Start(const bd::SceneLoadResult& r, std::string_view what);

  SceneOptions options_;
  bd::SceneRegistry registry_;  // not moved: the machine section keeps a reference to its actions
  std::unique_ptr<bd::SdlVideo> video_;  // outlives the engine: its systems hold GL objects
  bd::RenderSystem* renderer_ = nullptr;
  std::unique_ptr<bd::Engine> engine_;
};

/// A scene file parsed with the whole game's classes, to start in many contexts; fails the test
/// and throws when it does not load.
std::shared_ptr<const bd::SceneDesc> ParseSceneFile(const std::string& path);

/// The loader's messages for a scene that must not load, one per element; empty when it loads.
std::vector<std::string> LoadErrors(const std::string& yaml);
/// The same messages as one text, a line each.
std::string LoadErrorText(const std::string& yaml);

}  // namespace bdtest
