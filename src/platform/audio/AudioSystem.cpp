/*
 * Turns requests for sounds, pulses and music into mixer commands and motor pulses, gated by the
 * player's choices. Each choice is read at construction into a flag, which SetSetting keeps in
 * step. Play and Vibrate act at once, while music is settled in AfterFrame from the count of
 * requests, where devices that follow game time are also fed.
 */
#include "platform/audio/AudioSystem.h"

#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/storage/Prefs.h"

namespace bd {

AudioSystem::AudioSystem(std::shared_ptr<const SoundBank> bank, std::unique_ptr<AudioDevice> device,
                         std::unique_ptr<Haptics> haptics, Prefs* prefs)
    : AudioSystem(std::make_shared<LazySoundBank>(std::move(bank)), std::move(device), std::move(haptics), prefs) {}

AudioSystem::AudioSystem(std::shared_ptr<LazySoundBank> bank, std::unique_ptr<AudioDevice> device,
                         std::unique_ptr<Haptics> haptics, Prefs* prefs)
    : mixer_(std::make_shared<Mixer>(std::move(bank))),
      device_(std::move(device)),
      haptics_(std::move(haptics)),
      prefs_(prefs) {
  sound_ = setting(FeelSettings::kSound);
  music_ = setting(FeelSettings::kMusic);
  haptics_on_ = setting(FeelSettings::kHaptics);
}

AudioSystem::~AudioSystem() {
  // The device may be pulling from the mixer on its own thread: close it first.
  device_.reset();
}

AudioSystem* AudioSystem::Of(Engine& engine) { return engine.FindSystem<AudioSystem>(); }

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) { device_ = std::move(device); }

bool AudioSystem::setting(std::string_view key) const {
  if (!prefs_ || !prefs_->HasKey(key)) return true;
  return prefs_->GetInt(key) != 0;
}

void AudioSystem::SetSetting(std::string_view key, bool on) {
  if (prefs_) prefs_->SetInt(key, on ? 1 : 0);
  if (key == FeelSettings::kSound) {
    sound_ = on;
    if (!on) mixer_->StopAll();
  } else if (key == FeelSettings::kMusic) {
    music_ = on;
  } else if (key == FeelSettings::kHaptics) {
    haptics_on_ = on;
  }
}

void AudioSystem::Play(SoundId sound, float pitch, float volume) {
  if (!sound_ || sound == SoundId::Music) return;
  ++soundsPlayed_;
  playedThisFrame_.push_back(sound);
  mixer_->Play(sound, pitch, volume);
}

void AudioSystem::Vibrate(float seconds, float strength) {
  // The negated test turns away NaN as well as zero and negative lengths. A pulse is counted even
  // when there is no motor.
  if (!haptics_on_ || !(seconds > 0)) return;
  ++pulsesSent_;
  if (haptics_) haptics_->Pulse(seconds, strength);
}

void AudioSystem::BeginFrame(Engine&) { playedThisFrame_.clear(); }

void AudioSystem::AfterFrame(Engine& engine) {
  const bool wanted = music_ && musicRequests_ > 0;
  // Told only on a change, the mixer gets no music command per frame to fill its ring. This comes
  // before the device check because devices that pull need it too.
  if (wanted != musicPlaying_) {
    musicPlaying_ = wanted;
    mixer_->SetMusic(wanted);
  }
  if (!device_ || !device_->followsGameTime()) return;
  // Exactly the samples of the game time that passed: 735 for a headless frame.
  const long long due = std::llround(engine.time().gameTime() * kAudioRate);
  // At 1 s of game time with a 1/60 s step, due is 44100 and the origin 43365, so 735 samples go
  // out. Later frames subtract rounded totals, so rounding errors do not build up.
  if (samplesSubmitted_ < 0) samplesSubmitted_ = due - std::llround(engine.time().deltaTime() * kAudioRate);
  const long long n = due - samplesSubmitted_;
  if (n <= 0) return;
  samplesSubmitted_ = due;
  frame_.resize(size_t(n));
  mixer_->Render(frame_.data(), int(n));
  device_->Submit(frame_.data(), int(n));
}

void AudioSystem::PauseChanged(Engine&, bool paused) {
  if (device_ && !device_->followsGameTime()) device_->SetPaused(paused);
}

bool PlayNamedSound(Engine& engine, std::string_view name, float pitch, float volume) {
  const int id = FindSound(name);
  // The name "music" is found and gives true, though Play then ignores it; having no audio system
  // also gives true.
  if (id < 0) return false;
  if (AudioSystem* audio = AudioSystem::Of(engine)) audio->Play(SoundId(id), pitch, volume);
  return true;
}

}  // namespace bd
