// Costs of the engine's core operations that game code leans on every frame or every level.

#include <benchmark/benchmark.h>

#include <string>

#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Engine.h"

namespace bd {
namespace {

/// A scene of `filler` untagged objects and `tagged` objects tagged "PickUp".
std::string SceneYaml(int filler, int tagged) {
  std::string y = "templates:\n  Row:\n    components: [Label: {text: row}]\n    children:\n";
  for (int i = 0; i < 19; ++i) y += "      - {name: Cube" + std::to_string(i) + ", tag: PickUp, components: [Label: ]}\n";
  y += "objects:\n  - {name: Hub, components: [Label: ]}\n";
  for (int i = 0; i < filler; ++i) y += "  - {name: F" + std::to_string(i) + "}\n";
  for (int i = 0; i < tagged; ++i) y += "  - {name: T" + std::to_string(i) + ", tag: PickUp}\n";
  return y;
}

struct Bed {
  explicit Bed(const std::string& yaml) {
    RegisterAllClasses(registry);
    auto r = SceneLoader(registry).LoadString(yaml, "bench.yaml");
    if (!r.ok()) throw std::runtime_error(r.errors[0]);
    engine = std::make_unique<Engine>(EngineServices{&prefs, &analytics, "/nonexistent"});
    engine->LoadScene(r.desc);
  }
  SceneRegistry registry;
  MemoryPrefs prefs;
  MemoryAnalytics analytics;
  std::unique_ptr<Engine> engine;
};

// The scene grows while the number found stays at 10: the cost should stay flat.
void BM_TagSearchGrowingScene(benchmark::State& state) {
  Bed bed(SceneYaml(int(state.range(0)), 10));
  for (auto _ : state) benchmark::DoNotOptimize(bed.engine->scene().FindAllWithTag("PickUp"));
  state.SetLabel(std::to_string(bed.engine->scene().objectCount()) + " objects");
}
BENCHMARK(BM_TagSearchGrowingScene)->Arg(100)->Arg(1000)->Arg(10000);

// The number found grows with the scene: the cost should follow it.
void BM_TagSearchGrowingResult(benchmark::State& state) {
  Bed bed(SceneYaml(1000, int(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(bed.engine->scene().FindAllWithTag("PickUp"));
}
BENCHMARK(BM_TagSearchGrowingResult)->Arg(10)->Arg(100)->Arg(1000);

void BM_Instantiate20ObjectTemplate(benchmark::State& state) {
  Bed bed(SceneYaml(100, 0));
  Scene& scene = bed.engine->scene();
  const TemplateRef row = scene.FindTemplate("Row");
  int n = 0;
  for (auto _ : state) {
    scene.Destroy(scene.Instantiate(row));
    if (++n % 256 == 0) scene.EndOfFrame(0);  // keep the scene from growing without end
  }
}
BENCHMARK(BM_Instantiate20ObjectTemplate);

/// A behaviour with a handful of operations, so the lookup has some to pass over.
class Counter : public Behaviour {
  BD_COMPONENT(Counter)
 public:
  void Reset() { total = 0; }
  void Add(int n) { total += n; }
  void Scale(float f) { total = int(float(total) * f); }
  int total = 0;
};

const ClassInfo& Counter::Info() {
  static const ClassInfo info = ClassBuilder<Counter>("Counter")
                                    .Op("Reset", &Counter::Reset)
                                    .Op("Scale", &Counter::Scale)
                                    .Op("Add", &Counter::Add)
                                    .Build();
  return info;
}

void BM_InvokeOperationByName(benchmark::State& state) {
  Bed bed(SceneYaml(100, 0));
  SceneObject* hub = bed.engine->scene().FindPath("Hub", true);
  hub->AddComponent(Counter::Info());
  const Value arg(1);
  for (auto _ : state) benchmark::DoNotOptimize(hub->Send("Add", arg));
}
BENCHMARK(BM_InvokeOperationByName);

}  // namespace
}  // namespace bd
