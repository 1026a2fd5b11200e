#pragma once

// A level scene in miniature for the level-generation tests: the parts every builder and
// spawner reaches for (main camera, level labels, multiplier label, runner), plus whatever the
// test adds, loaded from YAML and started headless.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/analytics/Analytics.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Prefs.h"
#include "progress/SaveSystem.h"
#include "progress/levelPlayer.h"

namespace game::testing {

/// Objects every fixture scene holds.
inline const char* kBaseObjects = R"(
  - name: MainCamera
    tag: MainCamera
    components:
      - Camera:
  - name: Canvas
    children:
      - name: StartLevelText
        tag: StartLevel
        components:
          - Label:
      - name: EndLevelText
        tag: EndLevel
        components:
          - Label:
      - name: EndLevel2
        active: false
        components:
          - Label:
      - name: Mult
        components:
          - Label:
          - MultColor:
      - name: LevelP
)";

/// The runner, at z = 0; scenes that test its absence leave it out.
inline const char* kRunner = R"(
  - name: Runner
    tag: Player
)";

/// The level object with the track builder and the colour scheme; segment and row templates are
/// the test's.
inline std::string LevelObject(const std::string& spawnObjects, const std::string& cubeEmp,
                               const std::string& allLevel = "AllLevel") {
  return R"(
  - name: Level
    components:
      - levelPlayer: {EndLevel2: EndLevel2}
      - RandomPlat:
          SpawnObjects: )" + spawnObjects + R"(
          CubeEmp: )" + cubeEmp + (allLevel.empty() ? "" : "\n          AllLevel: " + allLevel) + R"(
      - colorMat: {Mult: Mult, LevelP: LevelP}
)";
}

/// The level number that both the level counter and the spawners will see.
inline void SetLevel(int level) {
  SaveSystem::whatIsYourLevel = level;
  levelPlayer::thelevel = level;
}

/// A started scene made of the base objects, `objects` and `templates` (YAML list items and map
/// entries, indented by two spaces).
class LevelScene {
 public:
  explicit LevelScene(const std::string& objects, const std::string& templates = "", bool runner = true) {
    bd::RegisterAllClasses(registry_);
    std::string yaml = std::string("objects:") + kBaseObjects + (runner ? kRunner : "") + objects;
    if (!templates.empty()) yaml += "\ntemplates:\n" + templates;
    const bd::SceneLoadResult r = bd::SceneLoader(registry_).LoadString(yaml, "test.yaml");
    for (const std::string& e : r.errors) ADD_FAILURE() << e;
    engine_ = std::make_unique<bd::Engine>(bd::EngineServices{&prefs_, &analytics_, "/nonexistent"});
    if (r.ok()) engine_->LoadScene(r.desc);
  }

  bool loaded() const { return engine_->HasScene(); }
  bd::Engine& engine() { return *engine_; }
  bd::Scene& scene() { return engine_->scene(); }

  /// The object at `path`, inactive ones included.
  bd::SceneObject& At(const std::string& path) {
    bd::SceneObject* o = scene().FindPath(path, true);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  template <typename T>
  T& Get(const std::string& path) {
    return At(path).Get<T>();
  }

  /// Runs physics steps (in headless frames: 6 frames are 5 steps).
  void Steps(int steps) { engine_->RunFrames((steps * 6 + 4) / 5); }

 private:
  bd::SceneRegistry registry_;
  bd::MemoryPrefs prefs_;
  bd::MemoryAnalytics analytics_;
  std::unique_ptr<bd::Engine> engine_;
};

/// Names of the direct children of `o`, in order.
inline std::vector<std::string> ChildNames(const bd::SceneObject& o) {
  std::vector<std::string> names;
  for (const bd::SceneObject* c : o.children()) names.push_back(c->name());
  return names;
}

}  // namespace game::testing
