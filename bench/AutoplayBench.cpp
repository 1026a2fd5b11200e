// A level played by the autoplay bot, headless, from the scene load to its end screen: game
// A level played by the autoplay bot, headless, from the scene load to its end screen: game
// seconds per second of real time and of CPU time, and what a frame costs in each part of the
// level (the menu and the run's first seconds, the run, the kick to the end screen), and the
// dearest frame in the main thread's CPU time with the state of the run's flow it started in
// (the label), but for the frame that stores the diamonds and the next level (the flow's
// Commit), given on its own. Arguments:
// the bot's skill in tenths, and the level (49 is an ordinary level of the last band, ten moving
// hazards on it).

#include <benchmark/benchmark.h>
#include <time.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "game/GameClasses.h"
#include "app/App.h"
#include "app/Autoplay.h"
#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/machine/Machine.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/storage/Files.h"
#include "progress/Player.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// The main thread's own CPU time: a frame's cost without the time the loaded machine gave to
/// others in it.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// Where a frame of the level falls: before the run's first 2.5 s are over (the menu included),
/// the run, or from the kick on.
enum Part { kStart, kRun, kEnd, kParts };
const char* const kPartNames[kParts] = {"start", "run", "end"};

// Every repetition plays the same level with the same bot: the same seed for the game and the
// bot, a fresh store, so each one takes the same game time and the figures are comparable.
void BM_AutoplayLevel(benchmark::State& state) {
  bd::Log::SetQuiet(true);
  bd::SceneRegistry registry;
  bd::RegisterAllClasses(registry);
  const auto scene = bd::SceneLoader(registry).LoadFile(bd::DefaultScenePath());
  if (!scene.ok()) std::abort();
  // The level stored in a data directory of the bench's own, again before every repetition: a
  // won level stores the next one there.
  const std::string data = "/tmp/bd-bench-autoplay-" + std::to_string(state.range(1));
  std::filesystem::create_directories(data);
  const auto save = game::EncodePlayer(game::Player(int(state.range(1))), game::kGameLibraryName);
  constexpr uint64_t kSeed = 1;
  double simulated = 0, real = 0, cpu = 0, loading = 0, deciding = 0, gameSeconds = -1;
  double partSeconds[kParts] = {}, partFrames[kParts] = {};
  long frames = 0;
  int won = 0;
  double worst = 0, commit = 0;
  std::string worstIn;
  for (auto _ : state) {
    if (!bd::WriteFileAtomic(data + "/Burrowdash.dat", save)) std::abort();
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuSeconds();
    game::ResetProcessCounters();
    bd::Random::Seed(kSeed);
    bd::MemoryPrefs prefs;
    bd::MemoryAnalytics analytics;
    bd::Engine engine({&prefs, &analytics, data});
    bd::AddGameSystems(engine);
    engine.LoadScene(scene.desc);
    loading += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    bd::Machine& run = engine.scene().FindPath("RunFlow", false)->Get<bd::Machine>();
    // The bot's loop, timed in its two halves: deciding (the bot) and the frame it touched.
    bd::Autoplay bot(engine, {1, double(state.range(0)) / 10, kSeed});
    double runStart = -1;
    bool kicked = false;
    int lastPart = -1;
    std::optional<bd::LevelReport> report;
    while (engine.time().gameTime() < 600) {
      const auto b0 = std::chrono::steady_clock::now();
      report = bot.BeforeFrame();
      const auto b1 = std::chrono::steady_clock::now();
      deciding += std::chrono::duration<double>(b1 - b0).count();
      if (report) break;
      const std::string_view s = run.stateName();
      if (runStart < 0 && s == "Running") runStart = engine.time().gameTime();
      kicked = kicked || s == "Kick" || s == "Flight";
      const Part part = kicked ? kEnd : (runStart < 0 || engine.time().gameTime() - runStart < 2.5) ? kStart : kRun;
      const double t1 = ThreadSeconds();
      // Under callgrind (--collect-atstart=no) the first repetition's frames are counted, one
      // dump for each part of the level as it ends.
      const bool counted = RUNNING_ON_VALGRIND && simulated == 0;
      if (counted && part != lastPart) {
        if (lastPart >= 0) CALLGRIND_DUMP_STATS_AT(kPartNames[lastPart]);
        lastPart = part;
      }
      if (counted) CALLGRIND_TOGGLE_COLLECT;
      engine.RunFrame(bd::Engine::kHeadlessFrame);
      if (counted) CALLGRIND_TOGGLE_COLLECT;
      partSeconds[part] += std::chrono::duration<double>(std::chrono::steady_clock::now() - b1).count();
      const double frame = ThreadSeconds() - t1;
      if (run.stateName() == "Commit" && s != "Commit") {
        commit = std::max(commit, frame);
      } else if (frame > worst) {
        worst = frame;
        worstIn = std::string(s);
      }
      ++partFrames[part];
      ++frames;
    }
    if (lastPart >= 0 && simulated == 0) CALLGRIND_DUMP_STATS_AT(kPartNames[lastPart]);
    if (!report) state.SkipWithError("the level got stuck");
    won += report && report->won;
    real += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu += CpuSeconds() - c0;
    simulated += engine.time().gameTime();
    if (gameSeconds >= 0 && engine.time().gameTime() != gameSeconds) state.SkipWithError("a repetition took another game time");
    gameSeconds = engine.time().gameTime();
  }
  state.counters["x_realtime"] = simulated / real;
  state.counters["x_cpu"] = simulated / cpu;
  state.counters["won"] = won;
  state.counters["load_ms"] = loading * 1000 / double(state.iterations());
  state.counters["bot_us_per_frame"] = deciding * 1e6 / double(std::max(1L, frames));
  state.counters["game_seconds"] = gameSeconds;
  const char* names[kParts] = {"start_us", "run_us", "end_us"};
  for (int p = 0; p < kParts; ++p) {
    state.counters[names[p]] = partSeconds[p] * 1e6 / std::max(1.0, partFrames[p]);
    state.counters[std::string(kPartNames[p]) + "_frames"] = partFrames[p] / double(state.iterations());
  }
  state.counters["worst_us"] = worst * 1e6;
  state.counters["commit_us"] = commit * 1e6;
  state.SetLabel("worst in " + worstIn);
  bd::Log::SetQuiet(false);
}
BENCHMARK(BM_AutoplayLevel)->Args({0, 1})->Args({10, 1})->Args({10, 49})->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
