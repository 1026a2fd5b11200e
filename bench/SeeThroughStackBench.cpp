// Per-frame cost of the stack's see-through window with a 60-cube stack under the runner: every
// rendered frame it tests each cube's mesh against the sightlines to the hole and the track past
// it. One iteration is one headless frame of 1/60 s of a small scene holding only the camera,
// the hole and the stack, so the figure is the window's own cost.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/analytics/Analytics.h"
#include "platform/scene/Scene.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Prefs.h"

namespace {

/// The camera 27 up and 21 behind the spot where a stack stands, with the hole 3 ahead of it:
/// where the follow camera stands over a 60-cube stack.
std::string Scene(bool window) {
  return R"(
objects:
  - name: Eye
    position: [0, 27, -21]
    components:
)" + std::string(window ? "      - SeeThroughStack: {hole: Hole, opacity: 0.1}\n" : "      - Camera:\n") + R"(
  - name: Hole
    position: [0, 0, 3]
templates:
  StackCube:
    name: StackCube
    tag: Respawn
    components: [{RigidBody: {isKinematic: true}}]
    children:
      - {name: Mesh, scale: [1, 0.25, 1], components: [{Renderer: {mesh: box}}]}
)";
}

void BM_SeeThroughStackFrame(benchmark::State& state) {
  bd::Log::SetQuiet(true);
  bd::MemoryPrefs prefs;
  bd::MemoryAnalytics analytics;
  bd::SceneRegistry registry;
  bd::RegisterAllClasses(registry);
  bd::Engine engine(bd::EngineServices{&prefs, &analytics, "/tmp"});
  const bd::SceneLoadResult r = bd::SceneLoader(registry).LoadString(Scene(state.range(1) != 0), "bench.yaml");
  if (!r.ok()) throw std::runtime_error(r.errors.front());
  engine.LoadScene(r.desc);
  // Each cube rides on the one below, as the runner stacks them.
  bd::Scene& scene = engine.scene();
  bd::SceneObject* below = nullptr;
  for (int i = 0; i < state.range(0); ++i) {
    bd::SceneObject& cube = scene.Instantiate(scene.FindTemplate("StackCube"));
    cube.SetParent(below, false);
    cube.SetLocalPosition({0, below ? 0.25f : 0.125f, 0});
    below = &cube;
  }
  engine.RunFrames(1);
  for (auto _ : state) engine.RunFrames(1);
}
// {cubes, window on}: the difference between the two rows is the window's cost.
BENCHMARK(BM_SeeThroughStackFrame)->Args({60, 1})->Args({60, 0})->Unit(benchmark::kMicrosecond);

}  // namespace
