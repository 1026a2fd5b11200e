#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/audio/Sounds.h"

namespace bd {

/// Mixes the sound bank's clips and the music loop into mono 16-bit samples.
///
/// Two threads may use it: the game (Play, SetMusic) and whoever pulls the samples (Render: the
/// audio device's callback, or the game itself when output follows game time). The game's calls
/// only push a command into a fixed ring without locks, so starting a sound never waits for the
/// audio thread; a full ring drops the command.
class Mixer {
 public:
  static constexpr int kVoices = 16;

  explicit Mixer(std::shared_ptr<const SoundBank> bank);
  /// Mixes from a bank made when the first sound or the music is mixed (never, while nothing
  /// plays).
  explicit Mixer(std::shared_ptr<LazySoundBank> bank);

  /// Starts `sound` at `pitch` times its speed (0.25..4) and `volume` (0..1). With every voice
  /// busy the oldest one is taken.
  void Play(SoundId sound, float pitch, float volume);
  /// Fades the music loop in or out.
  void SetMusic(bool playing);
  /// Silences every voice at once (the music keeps its place).
  void StopAll();

  /// Writes `count` samples: commands pushed so far take effect first.
  void Render(int16_t* out, int count);

  /// Voices sounding now (as of the last Render), for tests.
  int activeVoices() const { return active_.load(std::memory_order_relaxed); }

 private:
  struct Command {
    enum class Kind : uint8_t { Play, Music, StopAll } kind;
    SoundId sound;
    float pitch, volume;
    bool on;
  };
  struct Voice {
    const SoundClip* clip = nullptr;
    double position = 0;
    float step = 1, volume = 1;
    uint64_t started = 0;
  };

  void Push(const Command& c);
  void Apply(const Command& c);
  /// The bank, made on first use (Render's thread).
  const SoundBank& Bank();

  std::shared_ptr<LazySoundBank> source_;
  const SoundBank* bank_ = nullptr;  // Render's own, once made
  static constexpr uint32_t kRing = 256;
  std::array<Command, kRing> ring_{};
  std::atomic<uint32_t> head_{0};  // written by the game
  std::atomic<uint32_t> tail_{0};  // written by Render
  // Render's own state.
  std::array<Voice, kVoices> voices_{};
  uint64_t playCount_ = 0;
  size_t musicPosition_ = 0;
  float musicGain_ = 0, musicTarget_ = 0;
  std::atomic<int> active_{0};
};

}  // namespace bd
