// The peer runner workload (bench/workload/): 40 s of a scripted run at scale 1, 2 and 4, and its
// start-up (build and one frame). Counters carry the summary; bench/peer.sh compares
// instruction counts with the peer engine's.

#include <benchmark/benchmark.h>

#include "platform/core/Log.h"
#include "workload/Workload.h"

namespace {

void BM_Workload(benchmark::State& state) {
  bd::Log::SetQuiet(true);
  bdbench::WorkloadSummary r;
  for (auto _ : state) r = bdbench::RunWorkload(int(state.range(0)));
  bd::Log::SetQuiet(false);
  state.counters["stacked"] = r.stacked;
  state.counters["kicked_mean_z"] = r.kickedMeanZ;
  state.counters["balls_moved"] = r.ballsMoved;
  state.counters["steps"] = r.steps;
  state.SetLabel(r.Format());
}
BENCHMARK(BM_Workload)->Arg(1)->Arg(2)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same with a kinematic body on every pickup from the start, as a scene made of the game's own
// pieces has them: standing still, they should cost next to nothing.
void BM_WorkloadKinematicPickups(benchmark::State& state) {
  bd::Log::SetQuiet(true);
  bdbench::WorkloadSummary r;
  for (auto _ : state) r = bdbench::RunWorkload(int(state.range(0)), false, true);
  bd::Log::SetQuiet(false);
  state.counters["stacked"] = r.stacked;
  state.counters["balls_moved"] = r.ballsMoved;
  state.SetLabel(r.Format());
}
BENCHMARK(BM_WorkloadKinematicPickups)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WorkloadStartup(benchmark::State& state) {
  bd::Log::SetQuiet(true);
  bdbench::WorkloadSummary r;
  for (auto _ : state) r = bdbench::RunWorkload(int(state.range(0)), true);
  bd::Log::SetQuiet(false);
  state.counters["objects"] = r.objects;
}
BENCHMARK(BM_WorkloadStartup)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
