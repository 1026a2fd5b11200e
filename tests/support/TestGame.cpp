/*
 * Plays YAML scenes in a headless engine for tests. The constructor fills the registry and the
 * preferences, creates the engine, adds the systems and sets the screen size, and only then loads
 * the scene, so all of these are in place when it loads. Loader errors become test failures, and a
 * scene that does not parse leaves the engine without one.
 */
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"

namespace bdtest {

namespace {
const bd::SceneRegistry& Registry() {
  // Filled in place: the machine section keeps a reference to the registry's actions.
  static const bd::SceneRegistry* registry = [] {
    auto* r = new bd::SceneRegistry;
    bd::RegisterAllClasses(*r);
    return r;
  }();
  return *registry;
}
}  // namespace

std::vector<std::string> LoadErrors(const std::string& yaml) {
  return bd::SceneLoader(Registry()).LoadString(yaml, "test.yaml").errors;
}

TestGame::TestGame(const std::string& yaml, Options options) {
  bd::RegisterAllClasses(registry_);
  for (const bd::ClassInfo* c : options.extra) registry_.classes.Add(*c);
  for (const auto& [k, v] : options.prefs) prefs_.SetInt(k, v);
  engine_ = std::make_unique<bd::Engine>(bd::EngineServices{&prefs_, &analytics_, "/nonexistent"});
  bd::AddGameSystems(*engine_);
  engine_->screen() = {options.screenWidth, options.screenHeight};
  const bd::SceneLoadResult r = bd::SceneLoader(registry_).LoadString(yaml, "test.yaml");
  for (const std::string& e : r.errors) ADD_FAILURE() << e;
  if (!r.ok()) return;
  engine_->LoadScene(r.desc);
}

bd::SceneObject& TestGame::Obj(const std::string& path) {
  // With no scene loaded the lookup is skipped, so it ends in the same failure as a wrong path.
  bd::SceneObject* o = engine_->HasScene() ? scene().FindPath(path, true) : nullptr;
  if (!o) {
    ADD_FAILURE() << "no object " << path;
    throw std::runtime_error("no object " + path);
  }
  return *o;
}

void TestGame::Steps(int n) {
  for (int i = 0; i < n; ++i) engine_->RunFrame(0.02);
}

}  // namespace bdtest
