// The main thread's time in every frame of a level the autoplay bot plays, headless, with the
// game's own stores on disk (preferences, analytics outbox and save file in a data directory of
// the bench's, set up as the game sets them up): the worst frame, which frame it is and how many
// frames go over the 2 ms a phone frame can spare for the game's own work.
//
// Every repetition plays the same frames (same seeds, a fresh data directory), so each frame's
// figure is its median over the repetitions: one frame that the machine's load happened to hit
// does not pass for the game's cost. The raw worst of all repetitions is given beside it.
//
// The data directory is made under $BURROWDASH_BENCH_DIR when set (e.g. /dev/shm for a disk in
// memory), else under /tmp. The worst frames are listed on stderr with the flow's state (before >
// after the frame). The level is played to its end screen, and on to the frame in which the bot's
// tap on NEXT builds the next level (next_level_build_ms), and the next level's first second
// (in which the last level's memory is freed; its worst frame next_level_start_worst_ms, and
// those frames count in frames_over_2ms). Before the first frame: the stores' opening (stores_open_ms, a
// fresh data directory: the files made) and the level's build (load_ms).

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Autoplay.h"
#include "app/GameSetup.h"
#include "backends/sqlite/SqlitePrefs.h"
#include "backends/sqlite/StoreRecovery.h"
#include "backends/yaml/SceneLoader.h"
#include "game/GameClasses.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/machine/Machine.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/storage/DataDir.h"
#include "platform/storage/Files.h"
#include "progress/Player.h"

namespace {

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Frame {
  double wallMs = 0;
  double cpuMs = 0;
  double gameTime = 0;
  std::string state;
  bool reload = false;  // the frame that built the next level
  bool next = false;    // a frame of the next level
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Arguments: the level played (1: the first, 49: an ordinary level of the last band), and where
// the stores write: 1 as the game does (a writer thread), 0 in the frame that asks (for the
// figures before the writer thread, measured in the same run).
void BM_FrameBudget(benchmark::State& state) {
  bd::Log::SetQuiet(true);
  bd::SceneRegistry registry;
  bd::RegisterAllClasses(registry);
  const auto scene = bd::SceneLoader(registry).LoadFile(bd::DefaultScenePath());
  if (!scene.ok()) std::abort();
  const char* root = std::getenv("BURROWDASH_BENCH_DIR");
  const std::string data = std::string(root && *root ? root : "/tmp") + "/bd-bench-frames-" +
                           std::to_string(state.range(0)) + "-" + std::to_string(state.range(1));
  const auto save = game::EncodePlayer(game::Player(int(state.range(0))), game::kGameLibraryName);
  constexpr uint64_t kSeed = 1;
  std::vector<std::vector<Frame>> runs;
  std::vector<double> loads, opens;
  for (auto _ : state) {
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    if (!bd::WriteFileAtomic(data + "/Burrowdash.dat", save)) std::abort();
    game::ResetProcessCounters();
    bd::Random::Seed(kSeed);
    std::vector<Frame> frames;
    frames.reserve(4096);
    {
      // The stores as the game opens them, with the game's own choice of what runs off the frame,
      // as the data directory's one writer.
      std::unique_ptr<bd::DataDirLock> lock;
      std::string why;
      if (bd::DataDirLock::TryAcquire(data, lock, why) != bd::DataDirLock::Outcome::Held) std::abort();
      const auto o0 = std::chrono::steady_clock::now();
      std::unique_ptr<bd::Prefs> prefs = bd::OpenPrefsRecovering(data + "/prefs.db");
      std::unique_ptr<bd::Analytics> analytics = bd::OpenAnalyticsRecovering(data + "/analytics.db", "bench");
      bd::UseGameWriters(*prefs, *analytics, state.range(1) != 0);
      opens.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - o0).count());
      const auto l0 = std::chrono::steady_clock::now();
      bd::Engine engine({prefs.get(), analytics.get(), data});
      bd::AddGameSystems(engine);
      engine.LoadScene(scene.desc);
      loads.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - l0).count());
      bd::SceneObject* runFlow = engine.scene().FindPath("RunFlow", false);
      const bd::ObjectRef level(runFlow);  // reads as absent once the next level is built
      bd::Machine* run = &runFlow->Get<bd::Machine>();
      bd::Autoplay bot(engine, {1, 1.0, kSeed});
      // The level to its end screen, then the bot's tap on NEXT and the next level's first frames:
      // the frame that builds the next level is the scene's load, told apart from the others.
      bool ended = false;
      bool built = false;
      int after = 0, next = 0;
      constexpr int kNextLevelFrames = 60;
      while (engine.time().gameTime() < 600 && after < 400 && next < kNextLevelFrames) {
        if (bot.BeforeFrame()) ended = true;
        Frame f;
        const std::string before(run->stateName());
        f.gameTime = engine.time().gameTime();
        const double c0 = ThreadCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        engine.RunFrame(bd::Engine::kHeadlessFrame);
        f.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        f.cpuMs = (ThreadCpuSeconds() - c0) * 1000;
        f.next = built;
        if (built) {
          ++next;
          f.state = "(next level) " + std::string(run->stateName());
        } else {
          // The flow's machine is the new scene's once the level is built again.
          f.reload = !level.IsSet();
          bd::Machine* now = &engine.scene().FindPath("RunFlow", false)->Get<bd::Machine>();
          f.state = f.reload ? "(next level built)" : before == now->stateName() ? before : before + ">" + std::string(now->stateName());
          built = f.reload;
          run = now;
        }
        frames.push_back(std::move(f));
        if (ended && !built) ++after;
      }
      if (!built) state.SkipWithError("the bot did not start the next level");
      // The stores close here, as at a quit: what they still write is not a frame's.
    }
    if (!runs.empty() && frames.size() != runs.front().size()) state.SkipWithError("a repetition played other frames");
    runs.push_back(std::move(frames));
  }
  const size_t n = runs.front().size();
  std::vector<Frame> median(n);
  double rawWorst = 0;
  for (size_t i = 0; i < n; ++i) {
    std::vector<double> wall, cpu;
    for (const auto& r : runs) {
      if (i >= r.size()) continue;
      wall.push_back(r[i].wallMs);
      cpu.push_back(r[i].cpuMs);
      if (!r[i].reload) rawWorst = std::max(rawWorst, r[i].wallMs);
    }
    median[i] = {Median(wall), Median(cpu), runs.front()[i].gameTime, runs.front()[i].state, runs.front()[i].reload,
                 runs.front()[i].next};
  }
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return median[a].wallMs > median[b].wallMs; });
  // Every frame but the build of the next level (given on its own), the next level's first second
  // included.
  int over = 0;
  double reloadMs = 0, reloadCpuMs = 0, nextWorstMs = 0;
  for (const Frame& f : median) {
    if (f.reload) {
      reloadMs = f.wallMs;
      reloadCpuMs = f.cpuMs;
    }
    if (f.next) nextWorstMs = std::max(nextWorstMs, f.wallMs);
    over += !f.reload && f.wallMs > 2.0;
  }
  size_t worst = 0;
  while (worst < n && median[order[worst]].reload) ++worst;
  std::fprintf(stderr, "level %d, writes %s, %zu frames, scene load %.2f ms (median); the slowest frames (median of %zu):\n",
               int(state.range(0)), state.range(1) ? "on the writer thread" : "in the frame", n, Median(loads), runs.size());
  for (size_t k = 0; k < std::min<size_t>(8, n); ++k) {
    const Frame& f = median[order[k]];
    std::fprintf(stderr, "  frame %5zu  t=%6.2f s  %-20s  %.3f ms wall  %.3f ms cpu\n", order[k], f.gameTime,
                 f.state.c_str(), f.wallMs, f.cpuMs);
  }
  state.counters["frames"] = double(n);
  state.counters["worst_ms"] = median[order[worst]].wallMs;
  state.counters["worst_cpu_ms"] = median[order[worst]].cpuMs;
  state.counters["worst_frame"] = double(order[worst]);
  state.counters["next_level_build_ms"] = reloadMs;
  state.counters["next_level_build_cpu_ms"] = reloadCpuMs;
  state.counters["next_level_start_worst_ms"] = nextWorstMs;
  state.counters["raw_worst_ms"] = rawWorst;
  state.counters["frames_over_2ms"] = over;
  state.counters["load_ms"] = Median(loads);
  state.counters["stores_open_ms"] = Median(opens);
  std::filesystem::remove_all(data);
  bd::Log::SetQuiet(false);
}
BENCHMARK(BM_FrameBudget)->Args({1, 0})->Args({1, 1})->Args({49, 0})->Args({49, 1})->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
