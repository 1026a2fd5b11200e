#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backends/yaml/SceneLoader.h"
#include "platform/analytics/Analytics.h"
#include "platform/PlatformClasses.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Prefs.h"

namespace bdtest {

/// An engine playing a scene written inline in YAML, with the platform's classes only and the
/// player's data in memory.
class ScreenScene {
 public:
  explicit ScreenScene(const std::string& yaml)
      : engine_(std::make_unique<bd::Engine>(bd::EngineServices{&prefs_, &analytics_, "/nonexistent"})) {
    bd::RegisterPlatformClasses(registry_.classes);
    const bd::SceneLoadResult r = bd::SceneLoader(registry_).LoadString(yaml, "test.yaml");
    for (const std::string& e : r.errors) ADD_FAILURE() << e;
    desc_ = r.desc;
  }
  /// Loads the scene; add systems before.
  void Load() {
    if (desc_) engine_->LoadScene(desc_);
  }
  bd::Engine& engine() { return *engine_; }
  bd::SceneObject& Object(const std::string& path) {
    bd::SceneObject* o = engine_->scene().FindPath(path, true);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }

 protected:
  void ResetEngine() { engine_.reset(); }

 private:
  bd::MemoryPrefs prefs_;
  bd::MemoryAnalytics analytics_;
  bd::SceneRegistry registry_;
  std::shared_ptr<const bd::SceneDesc> desc_;
  std::unique_ptr<bd::Engine> engine_;
};

}  // namespace bdtest
