#pragma once

// A headless engine over a scene written inline in YAML, for the engine's own tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backends/yaml/SceneLoader.h"
#include "platform/PlatformClasses.h"
#include "platform/analytics/Analytics.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Prefs.h"

namespace bd::test {

class EngineFixture {
 public:
  /// Registry with the platform's classes; tests add their own before Load.
  EngineFixture() { RegisterPlatformClasses(registry.classes); }

  /// Loads `yaml` as the scene and runs its starts; fails the test on any load error.
  Scene& Load(const std::string& yaml) {
    SceneLoadResult r = SceneLoader(registry).LoadString(yaml, "test.yaml");
    for (const auto& e : r.errors) ADD_FAILURE() << e;
    engine = std::make_unique<Engine>(EngineServices{&prefs, &analytics, "/nonexistent"});
    engine->LoadScene(r.desc ? r.desc : std::make_shared<SceneDesc>());
    return engine->scene();
  }

  SceneObject& Object(const std::string& path) {
    SceneObject* o = engine->scene().FindPath(path, true);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }

  SceneRegistry registry;
  MemoryPrefs prefs;
  MemoryAnalytics analytics;
  std::unique_ptr<Engine> engine;
};

}  // namespace bd::test
