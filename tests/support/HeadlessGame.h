#pragma once

// Test support shared by the game's tests: a headless game over an in-memory preference store
// and analytics outbox, with a temporary data directory and a capture of the debug log.
//
//   bdtest::HeadlessGame game;
//   game.prefs.SetInt("Diamsus", 500);        // what the player already has
//   game.LoadLevel();                         // or game.LoadYaml(R"(objects: ...)")
//   game.Call("GameStatus", "SaveKicklvl");
//   EXPECT_EQ(game.Text("KickTxt2"), "LVL 2");

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/Analytics.h"
#include "platform/core/Log.h"
#include "backends/yaml/SceneRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Value.h"
#include "platform/storage/Prefs.h"

namespace game {
class GameStatus;
}

namespace bdtest {

/// Puts the game's process-wide state back as a fresh process has it: the saved level (1), the
/// level counters (0), the hub pointer and the last level sent with an event.
void ResetGameStatics();

/// A directory of its own under /tmp, removed with its contents when this goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

/// One headless game per test. Construction resets the game's statics and seeds the random
/// generator; set up `prefs` or the save file before loading a scene. Scene problems and
/// missing objects throw, which fails the test with the message.
class HeadlessGame {
 public:
  /// The shipped level scene (assets/scenes/level.yaml).
  static std::string LevelScenePath();

  explicit HeadlessGame(uint64_t seed = 12345);
  /// Over `store` instead of `prefs` (a store on disk, for the kill and disk tests).
  HeadlessGame(uint64_t seed, bd::Prefs& store);
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  void LoadLevel();
  void LoadYaml(const std::string& yaml, const std::string& name = "test.yaml");
  /// Starts the scene again from its description, as the flow does between levels.
  void Reload();
  void Frames(int n);

  bd::Engine& engine() { return *engine_; }
  bd::Scene& scene();

  /// The first object at `path` in scene order ("Runner/BOX"), inactive ones included.
  bd::SceneObject& Object(std::string_view path);
  bool Active(std::string_view path);
  /// The text of the label on the object at `path`.
  std::string Text(std::string_view path);
  game::GameStatus& Hub();

  /// Invokes an operation by name, as the scene's flow does, on the object at `path`. Fails the
  /// test when the object has no such operation or the call raised a platform error.
  void Call(std::string_view path, std::string_view operation, const bd::Value& arg = {});

  std::string SavePath() const { return dataDir.File("Burrowdash.dat"); }

  bd::MemoryPrefs prefs;
  bd::MemoryAnalytics analytics;
  TempDir dataDir;
  bd::LogCapture log;

 private:
  void Load(const std::shared_ptr<const bd::SceneDesc>& desc);

  bd::SceneRegistry registry_;
  std::unique_ptr<bd::Engine> engine_;
};

}  // namespace bdtest
