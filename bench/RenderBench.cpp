// Drawing the level at the phone's resolution (1080 x 1920) through the offscreen driver, with
// software rendering on two threads: frames per second and CPU time per frame (all threads of
// the process, the rasteriser's included); and the draw list alone, headless.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/App.h"
#include "app/GameSetup.h"
#include "backends/gl/GlRenderDevice.h"
#include "backends/sdl/SdlVideo.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/TouchInput.h"
#include "platform/render/PoseHistory.h"
#include "backends/yaml/SceneRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/RenderSystem.h"

namespace bd {
namespace {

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
void RenderScene(benchmark::State& state, const SceneLoadResult& scene, const std::function<void(Engine&)>& play) {
  setenv("LP_NUM_THREADS", "2", 0);
  Log::SetQuiet(true);
  std::string error;
  auto video = SdlVideo::Open({1080, 1920, true, "bench"}, error);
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
  engine.reset();
  Log::SetQuiet(false);
}

/// Starts the shipped level with a tap and plays it for `seconds`.
void PlayLevel(Engine& e, int seconds) {
  e.RunFrames(3);
  TouchInput* input = TouchInput::Find(e);
  const Vec2 at{float(e.screen().width) / 2, float(e.screen().height) * 0.8f};
  if (input) input->Feed({TouchEvent::Kind::Down, 0, at});
  e.RunFrames(2);
  if (input) input->Feed({TouchEvent::Kind::Up, 0, at});
  e.RunFrames(60 * seconds);
}

void BM_RenderStandInLevel(benchmark::State& state) {
  SceneRegistry registry;
  RegisterAllClasses(registry);
  RenderScene(state, SceneLoader(registry).LoadString(StandInLevel(), "stand-in level"),
              [](Engine& e) { e.RunFrames(3); });
}
BENCHMARK(BM_RenderStandInLevel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_RenderLevelScene(benchmark::State& state) {
  setenv("BURROWDASH_MSAA", std::to_string(state.range(0)).c_str(), 1);
  SceneRegistry registry;
  RegisterAllClasses(registry);
  // The shipped level as a player sees it: built, started with a tap, some seconds into the run.
  const int seconds = int(state.range(1));
  Random::Seed(5);  // the same level every time
  RenderScene(state, SceneLoader(registry).LoadFile(DefaultScenePath()), [seconds](Engine& e) { PlayLevel(e, seconds); });
  unsetenv("BURROWDASH_MSAA");
}
// Arguments: the multisampling forced through BURROWDASH_MSAA (0 is the default at this size), and
// the seconds played before drawing (at 20 s the stack is tall and the finish area in view).
BENCHMARK(BM_RenderLevelScene)
    ->Args({0, 3})
    ->Args({4, 3})
    ->Args({0, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

// The device-free half of a frame alone: the shipped level's draw list (walk, culling, sorting,
// canvas layout), headless, 20 s into the run. The frames above include it.
void BM_DrawListLevelScene(benchmark::State& state) {
  Log::SetQuiet(true);
  SceneRegistry registry;
  RegisterAllClasses(registry);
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
  PlayLevel(engine, 20);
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
