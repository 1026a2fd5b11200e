#include "support/BehaviourScene.h"

#include <stdexcept>

#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/core/Random.h"

namespace bdtest {

BehaviourScene::BehaviourScene(const std::string& yaml, uint64_t seed) {
  bd::Random::Seed(seed);
  bd::Log::SetQuiet(true);
  bd::RegisterAllClasses(registry_);
  engine_ = std::make_unique<bd::Engine>(bd::EngineServices{&prefs, &analytics, ""});
  const bd::SceneLoadResult r = bd::SceneLoader(registry_).LoadString(yaml, "test.yaml");
  if (!r.ok()) {
    std::string all;
    for (const std::string& e : r.errors) all += "\n  " + e;
    throw std::runtime_error("the test scene does not load:" + all);
  }
  engine_->LoadScene(r.desc);
}

BehaviourScene::~BehaviourScene() {
  engine_.reset();
  bd::Log::SetQuiet(false);
}

void BehaviourScene::Steps(int n) {
  for (int i = 0; i < n; ++i) engine_->RunFrame(bd::Time::kPhysicsStep);
}

void BehaviourScene::Frames(int n) { engine_->RunFrames(n); }

bd::SceneObject& BehaviourScene::Object(std::string_view path) {
  bd::SceneObject* o = scene().FindPath(path, true);
  if (!o) throw std::runtime_error("no object \"" + std::string(path) + "\" in the scene");
  return *o;
}

bool BehaviourScene::Exists(std::string_view path) { return scene().FindPath(path, true) != nullptr; }

std::string LoadErrors(const std::string& yaml) {
  bd::ClassRegistry registry;
  bd::RegisterAllClasses(registry);
  const bd::SceneLoadResult r = bd::SceneLoader(registry).LoadString(yaml, "test.yaml");
  std::string all;
  for (const std::string& e : r.errors) all += e + "\n";
  return all;
}

}  // namespace bdtest
