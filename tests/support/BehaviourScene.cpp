/*
 * Builds a headless engine, starts one scene on it, and lets a test advance frames and look up
 * objects. Both constructors seed the random generator, quiet the log and register the classes
 * before creating the engine, then pass the loader's result to Start, which throws or loads the
 * scene. The File constructor also adds the game's systems and makes a temporary directory, which
 * the destructor deletes after the engine.
 */
#include "support/BehaviourScene.h"

#include <stdlib.h>

#include <filesystem>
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
  Start(bd::SceneLoader(registry_).LoadString(yaml, "test.yaml"));
}

BehaviourScene::BehaviourScene(const File& file, uint64_t seed) {
  bd::Random::Seed(seed);
  bd::Log::SetQuiet(true);
  bd::RegisterAllClasses(registry_);
  // mkdtemp replaces the X's in place, so this must be a writable array, and the real path can be
  // read from it only after the call.
  char tmpl[] = "/tmp/bd-scene-XXXXXX";
  if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  dataDir_ = tmpl;
  engine_ = std::make_unique<bd::Engine>(bd::EngineServices{&prefs, &analytics, dataDir_});
  bd::AddGameSystems(*engine_);
  Start(bd::SceneLoader(registry_).LoadFile(file.path));
}

void BehaviourScene::Start(const bd::SceneLoadResult& r) {
  if (!r.ok()) {
    std::string all;
    for (const std::string& e : r.errors) all += "\n  " + e;
    throw std::runtime_error("the test scene does not load:" + all);
  }
  engine_->LoadScene(r.desc);
}

BehaviourScene::~BehaviourScene() {
  // The engine was given pointers to the member stores and the data directory, so it goes before
  // them.
  engine_.reset();
  if (!dataDir_.empty()) {
    // With an error_code a failed removal is ignored; an exception leaving a destructor would end
    // the whole test process.
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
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

std::string LoadErrorText(const std::string& yaml) {
  bd::SceneRegistry registry;
  bd::RegisterAllClasses(registry);
  const bd::SceneLoadResult r = bd::SceneLoader(registry).LoadString(yaml, "test.yaml");
  std::string all;
  for (const std::string& e : r.errors) all += e + "\n";
  return all;
}

}  // namespace bdtest
