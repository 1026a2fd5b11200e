#pragma once

// A headless engine over a small scene written in YAML, for the behaviour tests of the score,
// camera and props folders:
//
//   bdtest::BehaviourScene s(R"(
//   objects:
//     - name: Saw
//       components:
//         - scieRotate: {rotationSpeed: 90}
//   )");
//   s.Steps(50);   // 50 frames of exactly one 0.02 s physics step each: 1 s of game time
//   EXPECT_NEAR(s.Object("Saw").rotation().ToEuler().z, 270, 1e-3);

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/analytics/Analytics.h"
#include "platform/core/Log.h"
#include "backends/yaml/SceneRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Prefs.h"

namespace bd {
struct SceneLoadResult;
}

namespace bdtest {

class BehaviourScene {
 public:
  /// Seeds the random generator with `seed`, then loads and starts the scene. A scene that does
  /// not load throws with every message of the loader.
  explicit BehaviourScene(const std::string& yaml, uint64_t seed = 1);
  /// The scene file at `path`, with the game's frame systems and a data directory of its own
  /// (removed with the fixture).
  struct File {
    std::string path;
  };
  explicit BehaviourScene(const File& file, uint64_t seed = 1);
  ~BehaviourScene();
  BehaviourScene(const BehaviourScene&) = delete;
  BehaviourScene& operator=(const BehaviourScene&) = delete;

  /// `n` frames of 0.02 s: each runs exactly one physics step, then one Frame().
  void Steps(int n);
  /// `n` headless frames of 1/60 s (five physics steps every six frames).
  void Frames(int n);

  bd::Engine& engine() { return *engine_; }
  bd::Scene& scene() { return engine_->scene(); }
  /// The first object at `path` ("Rig/MainCamera"), inactive ones included; throws when absent.
  bd::SceneObject& Object(std::string_view path);
  /// Whether an object at `path` is still in the scene (destruction lands at the end of a frame).
  bool Exists(std::string_view path);
  template <typename T>
  T& Get(std::string_view path) {
    return Object(path).Get<T>();
  }
  /// Whether any "error in ..." line was logged.
  bool LoggedError() const { return log.ContainsPrefix("error in "); }

  bd::MemoryPrefs prefs;
  bd::MemoryAnalytics analytics;
  bd::LogCapture log;

 private:
  void Start(const bd::SceneLoadResult& r);

  bd::SceneRegistry registry_;
  std::string dataDir_;
  std::unique_ptr<bd::Engine> engine_;
};

/// The loader's messages for a scene that must not load; empty when it loads.
std::string LoadErrorText(const std::string& yaml);

}  // namespace bdtest
