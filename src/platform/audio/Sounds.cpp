#include "platform/audio/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bd {

int FindSound(std::string_view name) {
  for (size_t i = 0; i < kSoundNames.size(); ++i) {
    if (kSoundNames[i] == name) return int(i);
  }
  return -1;
}

std::string_view SoundNameList() { return "pop, gulp, thud, whoosh, fanfare, click"; }

namespace {

constexpr float kPi = 3.14159265358979f;

enum class Wave { Sine, Triangle, Square };

/// Amplitude over a note: a linear attack, then an exponential fall; the last 4 ms always fade
/// to zero so no note ends in a click.
float Envelope(float t, float length, float attack, float decay) {
  float e = t < attack ? t / attack : std::exp(-(t - attack) * decay);
  const float tail = 0.004f;
  if (t > length - tail) e *= std::max(0.0f, (length - t) / tail);
  return e;
}

float Oscillator(Wave w, float phase) {
  switch (w) {
    case Wave::Sine: return std::sin(2 * kPi * phase);
    case Wave::Triangle: return 4 * std::abs(phase - std::floor(phase + 0.5f)) - 1;
    case Wave::Square: return phase - std::floor(phase) < 0.5f ? 0.6f : -0.6f;
  }
  return 0;
}

/// A tone gliding from f0 to f1 Hz (exponentially) added into `out` at `start` seconds.
void Tone(std::vector<float>& out, float start, float length, float f0, float f1, Wave wave, float gain,
          float attack, float decay) {
  const size_t first = size_t(start * kAudioRate);
  const size_t n = size_t(length * kAudioRate);
  if (out.size() < first + n) out.resize(first + n, 0.0f);
  float phase = 0;
  // The glide as a constant ratio per sample: exponential, like the ear hears pitch.
  const double ratio = std::pow(double(f1) / double(f0), 1.0 / double(std::max<size_t>(n, 1)));
  double f = f0;
  for (size_t i = 0; i < n; ++i) {
    const float t = float(i) / kAudioRate;
    phase += float(f) / kAudioRate;
    f *= ratio;
    phase -= std::floor(phase);
    out[first + i] += gain * Envelope(t, length, attack, decay) * Oscillator(wave, phase);
  }
}

/// Noise through a one-pole low-pass whose cut-off glides from c0 to c1 Hz. The generator is our
/// own, so making sounds never moves the game's random sequence.
void Noise(std::vector<float>& out, float start, float length, float c0, float c1, float gain, float attack,
           float decay, uint32_t seed) {
  const size_t first = size_t(start * kAudioRate);
  const size_t n = size_t(length * kAudioRate);
  if (out.size() < first + n) out.resize(first + n, 0.0f);
  uint32_t s = seed;
  float low = 0;
  for (size_t i = 0; i < n; ++i) {
    const float t = float(i) / kAudioRate;
    s = s * 1664525u + 1013904223u;
    const float white = float(s >> 8) / float(1u << 23) - 1.0f;
    const float cutoff = c0 + (c1 - c0) * (t / length);
    const float a = 1.0f - std::exp(-2 * kPi * cutoff / kAudioRate);
    low += a * (white - low);
    out[first + i] += gain * Envelope(t, length, attack, decay) * low;
  }
}

float Note(int midi) { return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f); }

void Normalize(std::vector<float>& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::abs(v));
  if (m > 0) {
    for (float& v : s) v *= peak / m;
  }
}

/// A light loop: 4 bars at 120 bpm of bass, a blip melody and a soft hat, 8 s long, so that its
/// end meets its start.
std::vector<float> MusicLoop() {
  const float beat = 0.5f;
  std::vector<float> out(size_t(16 * beat * kAudioRate), 0.0f);
  const int bass[4] = {48, 45, 41, 43};  // C A F G
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  const int melody[16] = {72, 76, 79, 76, 72, 76, 81, 79, 77, 76, 72, 69, 71, 74, 79, 74};
  for (int bar = 0; bar < 4; ++bar) {
    const float t0 = float(bar) * 4 * beat;
    for (int b = 0; b < 4; ++b) {
      Tone(out, t0 + float(b) * beat, beat * 0.9f, Note(bass[bar]), Note(bass[bar]), Wave::Triangle, 0.35f, 0.01f, 3.0f);
      Noise(out, t0 + float(b) * beat + beat / 2, 0.05f, 6000, 9000, 0.08f, 0.002f, 60.0f, 77u + uint32_t(b));
      // The chord as a soft arpeggio, an eighth per note.
      for (int k = 0; k < 2; ++k) {
        const int note = chords[bar][(b * 2 + k) % 3];
        Tone(out, t0 + float(b) * beat + float(k) * beat / 2, beat / 2, Note(note), Note(note), Wave::Sine, 0.12f,
             0.01f, 6.0f);
      }
    }
    for (int k = 0; k < 4; ++k) {
      const int note = melody[bar * 4 + k];
      Tone(out, t0 + float(k) * beat, beat * 0.8f, Note(note), Note(note), Wave::Square, 0.10f, 0.01f, 5.0f);
    }
  }
  out.resize(size_t(16 * beat * kAudioRate));  // the loop is exactly 16 beats
  Normalize(out, 0.5f);
  return out;
}

}  // namespace

SoundBank SoundBank::Build() {
  SoundBank b;
  auto& pop = b.clips[size_t(SoundId::Pop)].samples;
  Tone(pop, 0, 0.09f, 520, 980, Wave::Sine, 1.0f, 0.003f, 30.0f);
  Tone(pop, 0, 0.05f, 1040, 1960, Wave::Triangle, 0.25f, 0.002f, 50.0f);
  Normalize(pop, 0.6f);

  auto& gulp = b.clips[size_t(SoundId::Gulp)].samples;
  Tone(gulp, 0, 0.22f, 420, 110, Wave::Sine, 1.0f, 0.01f, 9.0f);
  Tone(gulp, 0.05f, 0.12f, 260, 90, Wave::Triangle, 0.4f, 0.01f, 14.0f);
  Normalize(gulp, 0.7f);

  auto& thud = b.clips[size_t(SoundId::Thud)].samples;
  Tone(thud, 0, 0.25f, 110, 38, Wave::Sine, 1.0f, 0.002f, 14.0f);
  Noise(thud, 0, 0.08f, 900, 200, 0.8f, 0.001f, 40.0f, 11u);
  Normalize(thud, 0.85f);

  auto& whoosh = b.clips[size_t(SoundId::Whoosh)].samples;
  Noise(whoosh, 0, 0.55f, 300, 4000, 1.0f, 0.25f, 8.0f, 23u);
  Normalize(whoosh, 0.6f);

  auto& fanfare = b.clips[size_t(SoundId::Fanfare)].samples;
  const int notes[4] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    const float len = i == 3 ? 0.6f : 0.14f;
    Tone(fanfare, float(i) * 0.13f, len, Note(notes[i]), Note(notes[i]), Wave::Square, 0.5f, 0.005f, i == 3 ? 3.0f : 8.0f);
    Tone(fanfare, float(i) * 0.13f, len, Note(notes[i] - 12), Note(notes[i] - 12), Wave::Triangle, 0.4f, 0.005f, 4.0f);
  }
  Normalize(fanfare, 0.6f);

  auto& click = b.clips[size_t(SoundId::Click)].samples;
  Tone(click, 0, 0.03f, 1800, 1200, Wave::Triangle, 1.0f, 0.001f, 120.0f);
  Noise(click, 0, 0.01f, 5000, 3000, 0.5f, 0.0005f, 300.0f, 5u);
  Normalize(click, 0.45f);

  b.clips[size_t(SoundId::Music)].samples = MusicLoop();
  return b;
}

LazySoundBank::LazySoundBank(std::shared_ptr<const SoundBank> made) : bank_(std::move(made)) {
  std::call_once(once_, [] {});
}

LazySoundBank::~LazySoundBank() {
  if (maker_.joinable()) maker_.join();
}

void LazySoundBank::MakeInBackground() {
#ifndef __EMSCRIPTEN__
  std::lock_guard lock(mutex_);
  if (bank_ || maker_.joinable()) return;
  maker_ = std::thread([this] { Get(); });
#endif
}

const SoundBank& LazySoundBank::Get() {
  std::call_once(once_, [this] {
    auto bank = std::make_shared<const SoundBank>(SoundBank::Build());
    std::lock_guard lock(mutex_);
    bank_ = std::move(bank);
  });
  std::lock_guard lock(mutex_);
  return *bank_;
}

bool LazySoundBank::made() const {
  std::lock_guard lock(mutex_);
  return bank_ != nullptr;
}

}  // namespace bd
