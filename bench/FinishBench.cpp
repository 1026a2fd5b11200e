// Per-frame cost of the finish's moment in the shipped level: the run-out lit by the multiplier's
// zone lighter while the front cube sweeps across it, the finish camera's glide, and a confetti
// burst always in the air (a new one as the last removes itself). One iteration is one headless
// frame of 1/60 s; the run's machine is held in the flight so the moment never ends.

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
#include "platform/machine/Machine.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Prefs.h"

namespace {

struct Finish : bdbench::ShippedLevel {
  bd::Machine* run = nullptr;

  Finish() {
    bd::Scene& scene = engine->scene();
    run = &scene.FindPath("RunFlow", false)->Get<bd::Machine>();
    engine->RunFrames(1);
    run->SendEvent("go");
    engine->RunFrames(1);
    scene.FindPath("Runner", false)->SetPosition({0, 0, 385});
    for (int i = 0; i < 30; ++i) {
      scene.Instantiate(scene.FindTemplate("PickUpCube")).SetPosition(scene.FindPath("Runner", false)->position());
      engine->RunFrames(1);
    }
    for (int f = 0; f < 600 && run->stateName() != "Flight"; ++f) engine->RunFrames(1);
    if (run->stateName() != "Flight") throw std::runtime_error("the kick did not happen");
    run->SetEnabled(false);  // the flight goes on; kickZ is ours to sweep
  }

  void Frame(long frame) {
    run->SetFloat("kickZ", 420 + float(frame % 180) * 0.2f);  // across all ten zones every 3 s
    if (frame % 135 == 0) {
      bd::Scene& scene = engine->scene();
      scene.Instantiate(scene.FindTemplate("Confetti")).SetPosition({0, 2, 435});
    }
    engine->RunFrames(1);
  }

  ~Finish() {
    engine.reset();
    bd::Log::SetQuiet(false);
  }
};

void BM_FinishMomentFrame(benchmark::State& state) {
  Finish finish;
  long frame = 0;
  for (auto _ : state) finish.Frame(frame++);
  state.counters["objects"] = double(finish.engine->scene().objectCount());
}
BENCHMARK(BM_FinishMomentFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
