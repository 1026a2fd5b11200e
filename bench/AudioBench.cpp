// What sound costs: synthesizing the bank at start-up, and a frame's worth of mixing. Goal: the
// main thread spends under 0.3 ms a frame on audio. Live play mixes on SDL's audio thread (the
// game only queues commands); scripted runs, and a browser whose audio callback shares the main
// thread, mix on the main thread, so a busy frame's whole mix is measured as main-thread time.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/Sounds.h"

namespace bd {
namespace {

void BM_SynthesizeSoundBank(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SoundBank::Build());
  state.SetLabel("start-up cost of making every sound");
}
BENCHMARK(BM_SynthesizeSoundBank)->Unit(benchmark::kMillisecond);

// A busy frame: the music plays, `voices` effects sound at once, three new ones start (a burst of
// pickups), and one frame of samples (1/60 s) is mixed.
void BM_MixOneFrame(benchmark::State& state) {
  auto bank = std::make_shared<const SoundBank>(SoundBank::Build());
  Mixer mixer(bank);
  mixer.SetMusic(true);
  std::vector<int16_t> out(735);
  const int voices = int(state.range(0));
  int n = 0;
  for (auto _ : state) {
    // Keep `voices` sounding: long ones, restarted as the oldest give way.
    while (mixer.activeVoices() < voices) {
      mixer.Play(SoundId::Whoosh, 1.0f + float(n++ % 5) * 0.1f, 0.5f);
      mixer.Render(out.data(), 1);
    }
    for (int i = 0; i < 3; ++i) mixer.Play(SoundId::Pop, 1.0f + float(i) * 0.03f, 0.8f);
    mixer.Render(out.data(), int(out.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel("main-thread time per frame when the game mixes (goal < 0.3 ms)");
}
BENCHMARK(BM_MixOneFrame)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

// Live play: the main thread only queues the frame's sounds.
void BM_QueueAFramesSounds(benchmark::State& state) {
  auto bank = std::make_shared<const SoundBank>(SoundBank::Build());
  Mixer mixer(bank);
  std::vector<int16_t> out(64);
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) mixer.Play(SoundId::Pop, 1.0f, 1.0f);
    mixer.Render(out.data(), 0);  // the audio thread's side, so the ring never fills
  }
}
BENCHMARK(BM_QueueAFramesSounds)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace bd
