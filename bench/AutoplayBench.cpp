// A level played by the autoplay bot, headless, from the scene load to its end screen: game
// seconds per second of real time. Arguments: the bot's skill in tenths, and the level (49 is
// an ordinary level of the last band, ten moving hazards on it).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <algorithm>

#include "app/App.h"
#include "app/Autoplay.h"
#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Files.h"
#include "progress/Player.h"

namespace {

void BM_AutoplayLevel(benchmark::State& state) {
  bd::Log::SetQuiet(true);
  bd::SceneRegistry registry;
  bd::RegisterAllClasses(registry);
  const auto scene = bd::SceneLoader(registry).LoadFile(bd::DefaultScenePath());
  if (!scene.ok()) std::abort();
  // The level stored in a data directory of the bench's own.
  const std::string data = "/tmp/bd-bench-autoplay-" + std::to_string(state.range(1));
  std::filesystem::create_directories(data);
  if (!bd::WriteFileAtomic(data + "/Burrowdash.dat", game::EncodePlayer(game::Player(int(state.range(1))), game::kGameLibraryName))) {
    std::abort();
  }
  double simulated = 0, real = 0, loading = 0, deciding = 0;
  long frames = 0;
  uint64_t seed = 1;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    bd::Random::Seed(seed);
    bd::MemoryPrefs prefs;
    bd::MemoryAnalytics analytics;
    bd::Engine engine({&prefs, &analytics, data});
    bd::AddGameSystems(engine);
    engine.LoadScene(scene.desc);
    loading += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The bot's loop, timed in its two halves: deciding (the bot) and the frame it touched.
    bd::Autoplay bot(engine, {1, double(state.range(0)) / 10, seed++});
    while (engine.time().gameTime() < 600) {
      const auto b0 = std::chrono::steady_clock::now();
      const bool ended = bot.BeforeFrame().has_value();
      const auto b1 = std::chrono::steady_clock::now();
      deciding += std::chrono::duration<double>(b1 - b0).count();
      if (ended) break;
      engine.RunFrame(bd::Engine::kHeadlessFrame);
      ++frames;
    }
    if (engine.time().gameTime() >= 600) state.SkipWithError("the level got stuck");
    real += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    simulated += engine.time().gameTime();
  }
  state.counters["x_realtime"] = simulated / real;
  state.counters["load_ms"] = loading * 1000 / double(state.iterations());
  state.counters["bot_us_per_frame"] = deciding * 1e6 / double(std::max(1L, frames));
  state.counters["game_seconds"] = simulated / double(state.iterations());
  bd::Log::SetQuiet(false);
}
BENCHMARK(BM_AutoplayLevel)->Args({0, 1})->Args({10, 1})->Args({10, 49})->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
