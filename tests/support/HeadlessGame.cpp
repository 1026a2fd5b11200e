/*
 * Runs the game without a display for a test, from clean process-wide state to a loaded scene that
 * can be stepped, inspected and sent operations. The constructor resets the statics, seeds the
 * random generator and builds the engine with the game's systems, but loads nothing, so a test can
 * fill the stores first. LoadLevel and LoadYaml both end in Load, and the lookups go through
 * scene() and Object, which throw when there is nothing to return. TempDir and the byte helpers
 * handle files on disk.
 */
#include "support/HeadlessGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "app/App.h"
#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/core/Notice.h"
#include "platform/core/Random.h"
#include "platform/text/Label.h"
#include "progress/GameStatus.h"
#include "progress/SaveSystem.h"
#include "progress/levelPlayer.h"

namespace bdtest {

namespace fs = std::filesystem;

// These values are static and outlive any scene, so without this a level reached in one test would
// carry over to the next one in the same process.
void ResetGameStatics() {
  game::SaveSystem::whatIsYourLevel = 1;
  game::SaveSystem::unsavedLevel.reset();
  bd::Notice::Reset();
  game::levelPlayer::thelevel = 0;
  game::levelPlayer::thelevelPlusUn = 0;
  game::GameStatus::instance = nullptr;
  game::GameStatus::TheLevelMan = 0;
}

TempDir::TempDir() {
  char tmpl[] = "/tmp/bd-test-XXXXXX";
  if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Taking an error_code keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  // Stream buffer iterators copy every byte, whitespace included, which formatted reading would
  // skip. An empty file gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string HeadlessGame::LevelScenePath() { return bd::DefaultScenePath(); }

// The member prefs is not constructed yet when this reference is bound, which is fine because the
// target constructor uses it only in its body, after all members are built.
HeadlessGame::HeadlessGame(uint64_t seed) : HeadlessGame(seed, prefs) {}

HeadlessGame::HeadlessGame(uint64_t seed, bd::Prefs& store) {
  ResetGameStatics();
  bd::Random::Seed(seed);
  bd::Log::SetQuiet(true);
  bd::RegisterAllClasses(registry_);
  // The engine receives the address of the store, so a store passed in by a test must outlive this
  // object.
  engine_ = std::make_unique<bd::Engine>(bd::EngineServices{&store, &analytics, dataDir.path()});
  bd::AddGameSystems(*engine_);
}

HeadlessGame::~HeadlessGame() {
  engine_.reset();  // the scene goes before the stores it uses
  bd::Log::SetQuiet(false);
}

void HeadlessGame::LoadLevel() {
  const bd::SceneLoadResult r = bd::SceneLoader(registry_).LoadFile(LevelScenePath());
  if (!r.ok()) throw std::runtime_error("the level scene does not load: " + r.errors.front());
  Load(r.desc);
}

void HeadlessGame::LoadYaml(const std::string& yaml, const std::string& name) {
  const bd::SceneLoadResult r = bd::SceneLoader(registry_).LoadString(yaml, name);
  if (!r.ok()) {
    std::string all;
    for (const std::string& e : r.errors) all += "\n  " + e;
    throw std::runtime_error("the test scene does not load:" + all);
  }
  Load(r.desc);
}

void HeadlessGame::Load(const std::shared_ptr<const bd::SceneDesc>& desc) { engine_->LoadScene(desc); }

void HeadlessGame::Reload() { engine_->Reload(); }

void HeadlessGame::Frames(int n) { engine_->RunFrames(n); }

bd::Scene& HeadlessGame::scene() {
  // Checked here so that every lookup made before a load fails with a clear message.
  if (!engine_->HasScene()) throw std::logic_error("no scene loaded");
  return engine_->scene();
}

bd::SceneObject& HeadlessGame::Object(std::string_view path) {
  bd::SceneObject* o = scene().FindPath(path, true);
  if (!o) throw std::runtime_error("no object \"" + std::string(path) + "\" in the scene");
  return *o;
}

bool HeadlessGame::Active(std::string_view path) { return Object(path).ActiveInHierarchy(); }

std::string HeadlessGame::Text(std::string_view path) {
  const auto* label = Object(path).TryGet<bd::Label>();
  if (!label) throw std::runtime_error("object \"" + std::string(path) + "\" has no label");
  return label->text;
}

// Finds the hub through the scene rather than the static instance pointer, so a scene without a
// GameStatus object throws.
game::GameStatus& HeadlessGame::Hub() { return Object("GameStatus").Get<game::GameStatus>(); }

void HeadlessGame::Call(std::string_view path, std::string_view operation, const bd::Value& arg) {
  // The log keeps growing over the test, so only lines added by this call are examined. With 3
  // lines before and 5 after, the loop checks indexes 3 and 4, and an earlier error is not blamed
  // on this operation.
  const size_t before = log.lines().size();
  EXPECT_TRUE(Object(path).Send(operation, arg)) << path << " cannot run " << operation;
  for (size_t i = before; i < log.lines().size(); ++i) {
    EXPECT_FALSE(log.lines()[i].starts_with("error in "))
        << path << "." << operation << " raised: " << log.lines()[i];
  }
}

}  // namespace bdtest
