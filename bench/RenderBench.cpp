// Drawing the level at a phone's resolution (1080 x 1920, 1080 x 2400) through the offscreen
// driver, with software rendering on two threads: frames per second, CPU time per frame (all
// threads of the process, the rasteriser's included) and the process's resident memory while
// drawing, by how edges are smoothed; and the draw list alone, headless.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ctime>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "game/GameClasses.h"
#include "app/App.h"
#include "app/Autoplay.h"
#include "app/GameSetup.h"
#include "backends/gl/GlRenderDevice.h"
#include "backends/sdl/SdlVideo.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/machine/Machine.h"
#include "platform/render/PoseHistory.h"
#include "backends/yaml/SceneRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/RenderSystem.h"

namespace bd {
namespace {

/// The process's resident set in megabytes (VmRSS), 0 where /proc has none.
double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
  }
  return 0;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// A level as the track builder and spawners leave it, for as long as this tree has no builder:
/// 19 track segments, 18 rows of 12 cubes, 40 balls, 20 obstacles, a conveyor, world labels.
std::string StandInLevel() {
  std::ostringstream y;
  y << "settings: {fogColor: [57, 171, 255, 100]}\nobjects:\n";
  y << "  - {name: Cam, tag: MainCamera, position: [0, 7, -9], rotation: [25, 0, 0], components: "
       "[{Camera: {backgroundColor: [57, 171, 255, 100]}}]}\n";
  for (int s = 0; s < 19; ++s) {
    y << "  - {name: Seg" << s << ", position: [0, -0.5, " << s * 20 + 10
      << "], scale: [6, 1, 20], components: [{Renderer: {color: [230, 230, 240, 255], texture: checker, "
         "tiling: [3, 10]}}]}\n";
  }
  for (int r = 0; r < 18; ++r) {
    for (int c = 0; c < 12; ++c) {
      y << "  - {name: Cube" << r << "_" << c << ", position: [" << -2.2 + (c % 6) * 0.9 << ", 0.25, "
        << 15 + r * 20 + (c / 6) * 0.9 << "], scale: [0.5, 0.5, 0.5], components: [{Renderer: {color: ["
        << (c * 40) % 255 << ", 120, 200, 255]}}]}\n";
    }
  }
  for (int b = 0; b < 40; ++b) {
    y << "  - {name: Ball" << b << ", position: [" << (b % 5) - 2 << ", 0.4, " << 12 + b * 9
      << "], scale: [0.8, 0.8, 0.8], components: [{Renderer: {mesh: sphere, color: [250, 200, 40, 255]}}]}\n";
  }
  for (int o = 0; o < 20; ++o) {
    y << "  - {name: Obs" << o << ", position: [" << (o % 3) - 1 << ", 0.5, " << 25 + o * 18
      << "], components: [{Renderer: {mesh: cylinder, color: [220, 50, 50, 255]}}]}\n";
  }
  y << "  - {name: Belt, position: [0, -0.45, 200], scale: [2, 1, 400], components: [{Renderer: {mesh: plane, "
       "texture: stripes, tiling: [1, 100]}}]}\n";
  for (int l = 0; l < 5; ++l) {
    y << "  - {name: Word" << l << ", position: [0, 2, " << 10 + l * 30
      << "], components: [{Label: {text: \"Parfait!\", size: 80, world: true}}]}\n";
  }
  y << "  - name: Canvas\n    children:\n";
  y << "      - {name: Score, position: [0, 850, 0], components: [{Label: {text: \"12345\", size: 96}}]}\n";
  y << "      - {name: Bar, position: [0, 780, 0], components: [{Slider: {value: 0.4}}]}\n";
  y << "      - {name: Panel, position: [0, -700, 0], components: [{Image: {size: [900, 300], color: [0, 0, 0, "
       "128]}}]}\n";
  y << "      - {name: Kick, position: [-250, -700, 0], components: [{Button: {}}, {Label: {text: \"LVL 1\"}}]}\n";
  return y.str();
}

/// Draws the loaded scene after `play` has run it for a while; every iteration draws the same state.
void RenderScene(benchmark::State& state, const SceneLoadResult& scene, const std::function<void(Engine&)>& play,
                 Screen size = {1080, 1920}) {
  setenv("LP_NUM_THREADS", "2", 0);
  Log::SetQuiet(true);
  std::string error;
  const double rssBefore = ResidentMegabytes();
  auto video = SdlVideo::Open({size.width, size.height, true, "bench"}, error);
  if (!video) {
    state.SkipWithError(("offscreen video: " + error).c_str());
    return;
  }
  if (!scene.ok()) {
    state.SkipWithError("the scene does not load");
    return;
  }
  MemoryPrefs prefs;
  MemoryAnalytics analytics;
  auto engine = std::make_unique<Engine>(EngineServices{&prefs, &analytics, "/nonexistent"});
  auto device = GlRenderDevice::Create(*video, error);
  if (!device) {
    state.SkipWithError(error.c_str());
    return;
  }
  GlRenderDevice& gl = *device;
  auto owned = std::make_unique<RenderSystem>(std::move(device), nullptr);
  RenderSystem& renderer = *owned;
  renderer.SetPresentEveryFrame(false);
  engine->screen() = video->drawableSize();
  AddGameSystems(*engine);
  engine->AddSystem(std::move(owned));
  engine->LoadScene(scene.desc);
  play(*engine);
  const auto drawAndFinish = [&] {
    renderer.Draw(*engine);
    gl.Finish();
  };
  for (int i = 0; i < 3; ++i) drawAndFinish();  // glyphs baked, buffers warm

  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) {
    drawAndFinish();
    video->SwapBuffers();
  }
  const double frames = double(state.iterations());
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["cpu_ms_per_frame"] = (ProcessCpuSeconds() - cpu0) * 1000.0 / frames;
  state.counters["samples"] = video->samples();
  state.counters["edge_pass"] = video->edgeSmoothing() ? 1 : 0;
  state.counters["rss_mb"] = ResidentMegabytes();
  // What the process held before the video opened (the benchmark, the scene's description).
  state.counters["rss_before_video_mb"] = rssBefore;
  engine.reset();
  Log::SetQuiet(false);
}

/// The autoplay bot (skill 1, a fixed seed) plays the shipped level for `seconds` of its run, so
/// the picture is of a level being played well: a still finger loses at the first obstacle. False
/// when the run is over (lost or finished) before that.
bool PlayLevel(Engine& e, int seconds) {
  Autoplay bot(e, {1, 1, 5});
  Machine* run = nullptr;
  if (SceneObject* flow = e.scene().FindPath("RunFlow", false)) run = flow->TryGet<Machine>();
  double runStart = -1;
  while (e.time().gameTime() < 600) {
    if (bot.BeforeFrame()) return false;
    e.RunFrame(Engine::kHeadlessFrame);
    if (!run) return false;
    if (runStart < 0 && run->stateName() == "Running") runStart = e.time().gameTime();
    if (runStart >= 0 && e.time().gameTime() - runStart >= seconds) return run->stateName() == "Running";
  }
  return false;
}

/// How a case smooths edges: 0 not at all, 1 the edge pass, N > 1 N samples.
void ChooseSmoothing(int mode) {
  setenv("BURROWDASH_MSAA", mode == 1 ? "0" : std::to_string(mode).c_str(), 1);
  setenv("BURROWDASH_EDGE_AA", mode == 1 ? "1" : "0", 1);
}

void Unchoose() {
  unsetenv("BURROWDASH_MSAA");
  unsetenv("BURROWDASH_EDGE_AA");
}

void BM_RenderStandInLevel(benchmark::State& state) {
  SceneRegistry registry;
  RegisterAllClasses(registry);
  RenderScene(state, SceneLoader(registry).LoadString(StandInLevel(), "stand-in level"),
              [](Engine& e) { e.RunFrames(3); });
}
BENCHMARK(BM_RenderStandInLevel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_RenderLevelScene(benchmark::State& state) {
  ChooseSmoothing(int(state.range(0)));
  SceneRegistry registry;
  RegisterAllClasses(registry);
  // The shipped level as a player sees it: built, started with a tap, some seconds into the run.
  const int seconds = int(state.range(1));
  game::ResetProcessCounters();
  Random::Seed(5);  // the same level every time
  RenderScene(
      state, SceneLoader(registry).LoadFile(DefaultScenePath()),
      [seconds, &state](Engine& e) {
        if (!PlayLevel(e, seconds)) state.SkipWithError("the bot's run was over before the picture");
      },
      {1080, int(state.range(2))});
  Unchoose();
}
double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
// Arguments: how edges are smoothed (0 not at all, 1 the edge pass, 4 four samples; the default is
// 1 at these sizes), the seconds the bot plays before drawing (at 20 s the stack is tall and the
// finish area in view) and the screen's height at 1080 wide. Run with --benchmark_repetitions=N for
// the minimum, median and maximum.
BENCHMARK(BM_RenderLevelScene)
    ->ArgsProduct({{0, 1, 4}, {3}, {1920, 2400}})
    ->Args({1, 20, 2400})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    // A fixed count, so each repetition is one process-fresh setup: the resident memory it reports
    // is the level's and its drawing's, not what earlier runs of the same case left behind.
    ->Iterations(240)
    ->ComputeStatistics("min", Least)
    ->ComputeStatistics("max", Most);

// The device-free half of a frame alone: the shipped level's draw list (walk, culling, sorting,
// canvas layout), headless, 20 s into the run. The frames above include it.
void BM_DrawListLevelScene(benchmark::State& state) {
  Log::SetQuiet(true);
  SceneRegistry registry;
  RegisterAllClasses(registry);
  game::ResetProcessCounters();
  Random::Seed(5);
  const SceneLoadResult scene = SceneLoader(registry).LoadFile(DefaultScenePath());
  if (!scene.ok()) {
    state.SkipWithError("the scene does not load");
    return;
  }
  MemoryPrefs prefs;
  MemoryAnalytics analytics;
  Engine engine(EngineServices{&prefs, &analytics, "/nonexistent"});
  AddGameSystems(engine);
  engine.LoadScene(scene.desc);
  if (!PlayLevel(engine, 20)) state.SkipWithError("the bot's run was over before the picture");
  DrawListBuilder builder;
  PoseHistory poses;
  DrawList list;
  for (auto _ : state) {
    builder.Build(engine.scene(), poses, 0.5f, engine.screen(), list);
    benchmark::DoNotOptimize(list.opaque.data());
  }
  state.counters["meshes"] = double(list.opaque.size() + list.transparent.size());
  state.counters["canvas"] = double(list.canvas.size());
  Log::SetQuiet(false);
}
BENCHMARK(BM_DrawListLevelScene)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bd
