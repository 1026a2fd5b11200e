// Per-frame cost of the score, camera and prop behaviours in a full level: the level scene with
// its camera rig, a prop set on each of the 19 segments, a 30-cube stack, and feedback effects
// spawned all the time (every 10 frames a praise word, a rising and a sinking label, a diamond,
// the hole's "+10" and "-5" with the red flash and the hit's vignette on the canvas, a lost
// cube's burst and an obstacle's chunks, so about 60 effects live at once). One iteration is one
// headless frame of 1/60 s.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "ShippedLevel.h"
#include "app/App.h"
#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Prefs.h"

namespace {

constexpr const char* kProps[] = {"Saw", "Post", "Buoy", "SwingSign", "SpinGem", "Conveyor", "Narrower"};
constexpr const char* kEffects[] = {"RisingLabel", "SinkingLabel", "DiamondFly", "CubePoof", "ObstacleBreak"};
constexpr const char* kScreenEffects[] = {"PraiseWord", "RisingPoints", "LostPoints", "BadFlash", "HitEffect"};

struct Level : bdbench::ShippedLevel {
  bd::SceneObject* runner = nullptr;

  Level() {
    bd::Scene& scene = engine->scene();
    runner = scene.FindWithTag("Player");
    // A hole to sink labels into, and a stack that puts the camera a few steps back.
    if (!scene.FindWithTag("GameController")) scene.CreateObject("Hole").SetTag("GameController");
    for (int i = 0; i < 30; ++i) scene.CreateObject("Cube").SetTag("Respawn");
    for (int segment = 1; segment <= 19; ++segment) {
      for (const char* name : kProps) {
        bd::SceneObject& prop = scene.Instantiate(scene.FindTemplate(name));
        prop.Translate({0, 0, 21.0f * float(segment)});
      }
    }
    engine->RunFrames(1);
  }

  void Frame(long frame) {
    bd::Scene& scene = engine->scene();
    const bd::Vec3 p = runner->position();
    runner->SetPosition({p.x, p.y, float((frame % 2400) * 0.15)});  // 9 units a second, looping
    if (frame % 10 == 0) {
      for (const char* name : kScreenEffects) scene.Instantiate(scene.FindTemplate(name), scene.FindPath("Canvas", false));
      for (const char* name : kEffects) scene.Instantiate(scene.FindTemplate(name)).SetPosition(runner->position());
    }
    engine->RunFrames(1);
  }

  ~Level() {
    engine.reset();
    bd::Log::SetQuiet(false);
  }
};

void BM_FeedbackCameraPropsFrame(benchmark::State& state) {
  Level level;
  long frame = 0;
  for (int i = 0; i < 120; ++i) level.Frame(frame++);  // into the steady state of effects
  for (auto _ : state) level.Frame(frame++);
  state.counters["objects"] = double(level.engine->scene().objectCount());
}
BENCHMARK(BM_FeedbackCameraPropsFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
