#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/scene/EngineSystem.h"

namespace bd {

class Engine;
class Prefs;

/// Where the mixed samples go: a sound card, a file, the browser. Made by a backend.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  /// True when the game hands over each frame's samples (Submit) so that the output follows
  /// game time exactly (scripted and headless runs); false when the device pulls them from the
  /// mixer on its own thread as it plays.
  virtual bool followsGameTime() const = 0;
  /// The samples of one frame, in order. Never blocks: what does not fit is dropped.
  virtual void Submit(const int16_t* samples, int count) { (void)samples; (void)count; }
  /// Stops or restarts the output (the game was paused or resumed).
  virtual void SetPaused(bool paused) = 0;
};

/// A vibration motor. The desktop backend drives SDL's rumble; a browser build implements it
/// with navigator.vibrate. Without one, pulses do nothing.
class Haptics {
 public:
  virtual ~Haptics() = default;
  /// One pulse of `seconds` at `strength` (0..1).
  virtual void Pulse(float seconds, float strength) = 0;
};

/// The player's choices, kept in the preference store: "Sound", "Music", "Haptics"; an absent key
/// means on, 0 off, 1 on.
struct FeelSettings {
  static constexpr std::string_view kSound = "Sound";
  static constexpr std::string_view kMusic = "Music";
  static constexpr std::string_view kHaptics = "Haptics";
};

/// Sound and vibration for the game: plays named sounds (when "Sound" is on), pulses the motor
/// (when "Haptics" is on), and keeps the music loop playing while some live `Music` component
/// asks for it (when "Music" is on). Frame step 4, after the machines: the music follows this
/// frame's requests, and a device that follows game time gets exactly this frame's samples. The
/// output stops while the engine is paused.
class AudioSystem : public EngineSystem {
 public:
  /// `device` or `haptics` may be null (no sound card, no motor); `prefs` may be null (all on).
  AudioSystem(std::shared_ptr<const SoundBank> bank, std::unique_ptr<AudioDevice> device,
              std::unique_ptr<Haptics> haptics, Prefs* prefs);
  /// The same with a bank made when first mixed.
  AudioSystem(std::shared_ptr<LazySoundBank> bank, std::unique_ptr<AudioDevice> device,
              std::unique_ptr<Haptics> haptics, Prefs* prefs);
  ~AudioSystem() override;

  /// The engine's audio system, or null when it has none (tests, tools).
  static AudioSystem* Of(Engine& engine);

  /// The mixer the device pulls from (for backends that pull on their own thread).
  std::shared_ptr<Mixer> mixer() const { return mixer_; }
  void SetDevice(std::unique_ptr<AudioDevice> device);

  void Play(SoundId sound, float pitch = 1, float volume = 1);
  void Vibrate(float seconds, float strength = 1);

  bool setting(std::string_view key) const;
  /// Stores the choice and applies it at once (sound off also cuts what is sounding).
  void SetSetting(std::string_view key, bool on);

  /// A `Music` component became live (+1) or stopped (-1).
  void RequestMusic(int delta) { musicRequests_ += delta; }
  bool musicPlaying() const { return musicPlaying_; }

  /// Counts for tests and the driver: sounds started, pulses sent.
  int soundsPlayed() const { return soundsPlayed_; }
  int pulsesSent() const { return pulsesSent_; }
  /// The sounds started in the current frame, in order.
  const std::vector<SoundId>& playedThisFrame() const { return playedThisFrame_; }

  void BeginFrame(Engine& engine) override;
  void AfterFrame(Engine& engine) override;
  void PauseChanged(Engine& engine, bool paused) override;

 private:
  std::shared_ptr<Mixer> mixer_;
  std::unique_ptr<AudioDevice> device_;
  std::unique_ptr<Haptics> haptics_;
  Prefs* prefs_;
  bool sound_ = true, music_ = true, haptics_on_ = true;
  int musicRequests_ = 0;
  bool musicPlaying_ = false;
  long long samplesSubmitted_ = -1;  // -1: not started (the first frame sets the origin)
  std::vector<int16_t> frame_;
  int soundsPlayed_ = 0, pulsesSent_ = 0;
  std::vector<SoundId> playedThisFrame_;
};

/// Plays a sound by name through the engine's audio system, if it has one; false for a name that
/// is no sound.
bool PlayNamedSound(Engine& engine, std::string_view name, float pitch = 1, float volume = 1);

}  // namespace bd
