/*
 * Builds a headless engine around a test scene and gives tests short ways to load, step, look up,
 * touch and call into it. Construction goes from process state to class registry, preferences,
 * engine and, when asked for, an offscreen renderer; a scene is loaded after that, and the lookups
 * throw until there is one. The engine works on stores held by the context, so it is torn down
 * before them. Setup problems are reported as test failures, while missing scenes, objects or
 * systems throw.
 */
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/App.h"
#include "app/GameSetup.h"
#include "backends/sdl/SdlVideo.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/PlatformClasses.h"
#include "platform/core/Notice.h"
#include "platform/core/Random.h"
#include "platform/text/Label.h"
#include "game/GameClasses.h"
#include "progress/GameStatus.h"
#include "progress/SaveSystem.h"
#include "progress/levelPlayer.h"

namespace bdtest {

void ResetGameStatics() { game::ResetProcessCounters(); }

std::string SceneTestContext::LevelScenePath() { return bd::DefaultScenePath(); }

SceneTestContext::SceneTestContext(SceneOptions options) : options_(std::move(options)) {
  // keepProcessState skips the seeding too, so `seed` has no effect then and the random sequence
  // simply goes on from the previous context.
  if (!options_.keepProcessState) {
    ResetGameStatics();
    bd::Random::Seed(options_.seed);
  }
  bd::Log::SetQuiet(true);
  if (options_.classes == SceneOptions::Classes::Game) {
    bd::RegisterAllClasses(registry_);
  } else {
    bd::RegisterPlatformClasses(registry_.classes);
  }
  for (const bd::ClassInfo* c : options_.extra) registry_.classes.Add(*c);
  for (const auto& [k, v] : options_.prefs) prefs.SetInt(k, v);
  // A store given in the options replaces `prefs` for the engine, and the values of
  // options_.prefs, written to `prefs` just above, are then not what the game reads.
  bd::Prefs* store = options_.store ? options_.store : &prefs;
  engine_ = std::make_unique<bd::Engine>(bd::EngineServices{store, &analytics, dataDir.path()});
  if (options_.gameSystems) bd::AddGameSystems(*engine_);
  engine_->screen() = {options_.screenWidth, options_.screenHeight};
  if (options_.offscreenGl) {
    std::string error;
    video_ = bd::SdlVideo::Open({options_.screenWidth, options_.screenHeight, true, "test"}, error);
    if (!video_) {
      ADD_FAILURE() << "offscreen video: " << error;
      // A constructor that returns here leaves renderer_ null: the failure is recorded without a
      // throw, and Capture() would throw later.
      return;
    }
    auto device = bd::GlRenderDevice::Create(*video_, error);
    if (!device) {
      ADD_FAILURE() << "renderer: " << error;
      return;
    }
    auto r = std::make_unique<bd::RenderSystem>(std::move(device), nullptr);
    // Keep the plain pointer before the move below hands ownership to the engine. It is valid only
    // as long as the engine lives.
    renderer_ = r.get();
    renderer_->SetPresentEveryFrame(false);
    // The surface may not have the size asked for, so the screen set earlier is replaced by the
    // real drawable size.
    engine_->screen() = video_->drawableSize();
    engine_->AddSystem(std::move(r));
  }
}

SceneTestContext::SceneTestContext(const std::string& yaml, SceneOptions options)
    : SceneTestContext(std::move(options)) {
  // An offscreen context that could not open has failed already; its scene is not loaded.
  if (ok()) Load(yaml);
}

SceneTestContext::~SceneTestContext() {
  engine_.reset();  // the scene goes before the stores it uses and the GL context it drew with
  video_.reset();
  bd::Log::SetQuiet(false);
}

bd::Scene& SceneTestContext::Load(const std::string& yaml, const std::string& name) {
  return Start(bd::SceneLoader(registry_).LoadString(yaml, name), "the test scene");
}

bd::Scene& SceneTestContext::LoadFile(const std::string& path) {
  return Start(bd::SceneLoader(registry_).LoadFile(path), path);
}

// Takes a description that is already parsed, such as one from ParseSceneFile, so no loader errors
// can arise here.
bd::Scene& SceneTestContext::Load(const std::shared_ptr<const bd::SceneDesc>& desc) {
  engine_->LoadScene(desc);
  return engine_->scene();
}

// Both text and file loads end here. Each loader message becomes its own test failure, and the
// throw then keeps the test from running on without its scene; the engine is not touched in that
// case.
bd::Scene& SceneTestContext::Start(const bd::SceneLoadResult& r, std::string_view what) {
  if (!r.ok()) {
    std::string all;
    for (const std::string& e : r.errors) {
      ADD_FAILURE() << e;
      all += "\n  " + e;
    }
    throw std::runtime_error(std::string(what) + " does not load:" + all);
  }
  engine_->LoadScene(r.desc);
  return engine_->scene();
}

// A frame lasts exactly one physics step, which keeps test times countable: at 0.02 s a step,
// Steps(50) is 1 s of game time.
void SceneTestContext::Steps(int n) {
  for (int i = 0; i < n; ++i) engine_->RunFrame(engine_->time().physicsStepSeconds());
}

bd::Scene& SceneTestContext::scene() {
  if (!engine_->HasScene()) throw std::logic_error("no scene loaded");
  return engine_->scene();
}

// The touch system comes with the game's systems, so a context made with gameSystems off throws
// here, and so does Touch().
bd::TouchInput& SceneTestContext::input() {
  bd::TouchInput* in = bd::TouchInput::Find(*engine_);
  if (!in) throw std::logic_error("no touch input: the context runs without the game's systems");
  return *in;
}

bd::SceneObject& SceneTestContext::Object(std::string_view path) {
  bd::SceneObject* o = scene().FindPath(path, true);
  if (!o) throw std::runtime_error("no object \"" + std::string(path) + "\" in the scene");
  return *o;
}

// Unlike Object(), an absent path gives false, but having no scene loaded still throws.
bool SceneTestContext::Exists(std::string_view path) { return scene().FindPath(path, true) != nullptr; }

std::string SceneTestContext::Text(std::string_view path) {
  const auto* label = Object(path).TryGet<bd::Label>();
  if (!label) throw std::runtime_error("object \"" + std::string(path) + "\" has no label");
  return label->text;
}

game::GameStatus& SceneTestContext::Hub() { return Get<game::GameStatus>("GameStatus"); }

void SceneTestContext::Touch(bd::TouchEvent::Kind kind, float x, float y, int finger) {
  input().Feed({kind, finger, bd::Vec2{x, y}});
}

void SceneTestContext::Call(std::string_view path, std::string_view operation, const bd::Value& arg) {
  // Only lines logged from here on count against this call. With 3 lines already captured the scan
  // starts at index 3, so an earlier error does not fail it; an error raised in a later frame is
  // not caught either.
  const size_t before = log.lines().size();
  EXPECT_TRUE(Object(path).Send(operation, arg)) << path << " cannot run " << operation;
  for (size_t i = before; i < log.lines().size(); ++i) {
    EXPECT_FALSE(log.lines()[i].starts_with("error in "))
        << path << "." << operation << " raised: " << log.lines()[i];
  }
}

bd::Pixels SceneTestContext::Capture() {
  if (!renderer_) throw std::logic_error("no renderer: the context was made without offscreenGl");
  return renderer_->Capture(*engine_);
}

// Parses with the full class registry but no engine. Errors fail the test one by one before the
// throw.
std::shared_ptr<const bd::SceneDesc> ParseSceneFile(const std::string& path) {
  bd::SceneRegistry registry;
  bd::RegisterAllClasses(registry);
  const bd::SceneLoadResult r = bd::SceneLoader(registry).LoadFile(path);
  for (const std::string& e : r.errors) ADD_FAILURE() << e;
  if (!r.ok()) throw std::runtime_error(path + " does not load");
  return r.desc;
}

// For scenes expected to be rejected: the messages are returned as data and no test failure is
// recorded.
std::vector<std::string> LoadErrors(const std::string& yaml) {
  bd::SceneRegistry registry;
  bd::RegisterAllClasses(registry);
  return bd::SceneLoader(registry).LoadString(yaml, "test.yaml").errors;
}

std::string LoadErrorText(const std::string& yaml) {
  std::string all;
  for (const std::string& e : LoadErrors(yaml)) all += e + "\n";
  return all;
}

}  // namespace bdtest
