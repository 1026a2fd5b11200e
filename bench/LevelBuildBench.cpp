// The level build as every start of the level scene runs it: the scene's objects, every start
// (save file, level counter, colour scheme, track, rows, balls and obstacles, the rows' cubes).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/GameSetup.h"
#include "backends/yaml/SceneCache.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "progress/Player.h"

namespace {

const std::string kLevelScene = std::string(BURROWDASH_SOURCE_DIR) + "/assets/scenes/level.yaml";

struct Content {
  Content() {
    bd::RegisterAllClasses(registry);
    desc = bd::SceneLoader(registry).LoadFile(kLevelScene).desc;
  }
  bd::SceneRegistry registry;
  std::shared_ptr<const bd::SceneDesc> desc;
};

const Content& TheContent() {
  static const Content content;
  return content;
}

// A data directory holding a save at `level`, as on the second and later starts.
std::string DataDirAt(int level) {
  const std::string dir = "/tmp/bd-bench-" + std::to_string(::getpid()) + "-" + std::to_string(level);
  std::filesystem::create_directories(dir);
  bd::WriteFileAtomic(dir + "/Burrowdash.dat", game::EncodePlayer(game::Player(level), game::kGameLibraryName));
  return dir;
}

void BM_LevelBuild(benchmark::State& state) {
  bd::Log::SetQuiet(true);
  bd::Random::Seed(1);
  const auto& content = TheContent();
  if (!content.desc) {
    state.SkipWithError("the level scene does not load");
    return;
  }
  const std::string dataDir = DataDirAt(int(state.range(0)));
  bd::MemoryPrefs prefs;
  bd::MemoryAnalytics analytics;
  size_t objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<bd::Engine>(bd::EngineServices{&prefs, &analytics, dataDir});
    state.ResumeTiming();
    engine->LoadScene(content.desc);
    state.PauseTiming();
    objects = engine->scene().objectCount();
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = double(objects);
  std::filesystem::remove_all(dataDir);
  bd::Log::SetQuiet(false);
}
BENCHMARK(BM_LevelBuild)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// What the level plan adds to a level's start: the same build without the plan's objects (the
// plan and its theme step, the banner, the reward bar), so the builders use the scene's own
// rows and counts and the sky stays the colour scheme's. Arg: the level (30: four hazards; 10:
// a bonus level). Compare with BM_LevelBuild / BM_LevelBuildPlanned at the same level.
std::shared_ptr<const bd::SceneDesc> WithoutPlan(const bd::SceneDesc& desc) {
  auto copy = std::make_shared<bd::SceneDesc>(desc);
  std::erase_if(copy->objects, [](const bd::ObjectDesc& o) {
    return o.name == "LevelPlan" || o.name == "ArcMenu" || o.name == "ArcReward";
  });
  return copy;
}

void BuildLoop(benchmark::State& state, const std::shared_ptr<const bd::SceneDesc>& desc) {
  bd::Log::SetQuiet(true);
  bd::Random::Seed(1);
  const std::string dataDir = DataDirAt(int(state.range(0)));
  bd::MemoryPrefs prefs;
  prefs.SetInt("InstallSeed", 4242);
  bd::MemoryAnalytics analytics;
  size_t objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<bd::Engine>(bd::EngineServices{&prefs, &analytics, dataDir});
    state.ResumeTiming();
    engine->LoadScene(desc);
    state.PauseTiming();
    objects = engine->scene().objectCount();
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = double(objects);
  std::filesystem::remove_all(dataDir);
  bd::Log::SetQuiet(false);
}

void BM_LevelBuildPlanned(benchmark::State& state) {
  if (!TheContent().desc) return state.SkipWithError("the level scene does not load");
  BuildLoop(state, TheContent().desc);
}
BENCHMARK(BM_LevelBuildPlanned)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_LevelBuildUnplanned(benchmark::State& state) {
  if (!TheContent().desc) return state.SkipWithError("the level scene does not load");
  static const auto unplanned = WithoutPlan(*TheContent().desc);
  BuildLoop(state, unplanned);
}
BENCHMARK(BM_LevelBuildUnplanned)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);

// Between levels the flow reloads the scene: the old level goes, the new one is built.
void BM_LevelReload(benchmark::State& state) {
  bd::Log::SetQuiet(true);
  bd::Random::Seed(2);
  const auto& content = TheContent();
  const std::string dataDir = DataDirAt(10);
  bd::MemoryPrefs prefs;
  bd::MemoryAnalytics analytics;
  bd::Engine engine({&prefs, &analytics, dataDir});
  engine.LoadScene(content.desc);
  for (auto _ : state) engine.Reload();
  std::filesystem::remove_all(dataDir);
  bd::Log::SetQuiet(false);
}
BENCHMARK(BM_LevelReload)->Unit(benchmark::kMicrosecond);

// Reading and checking the scene files, once per launch.
void BM_LevelSceneParse(benchmark::State& state) {
  bd::SceneRegistry registry;
  bd::RegisterAllClasses(registry);
  for (auto _ : state) benchmark::DoNotOptimize(bd::SceneLoader(registry).LoadFile(kLevelScene));
}
BENCHMARK(BM_LevelSceneParse)->Unit(benchmark::kMicrosecond);

// The same through the compiled copy, as the game starts: hashes of the files, the copy, and the
// machines and animations read from their files.
void BM_LevelSceneCached(benchmark::State& state) {
  bd::SceneRegistry registry;
  bd::RegisterAllClasses(registry);
  const std::string cache = "/tmp/bd-bench-" + std::to_string(::getpid()) + ".bdcache";
  bd::LoadSceneCached(registry, kLevelScene, cache);
  bool hit = false;
  for (auto _ : state) benchmark::DoNotOptimize(bd::LoadSceneCached(registry, kLevelScene, cache, &hit));
  if (!hit) state.SkipWithError("the cache was not used");
  std::filesystem::remove(cache);
}
BENCHMARK(BM_LevelSceneCached)->Unit(benchmark::kMicrosecond);

}  // namespace
