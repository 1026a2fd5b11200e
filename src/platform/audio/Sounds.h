#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace bd {

/// Output rate of every sound and of the mixer (mono).
inline constexpr int kAudioRate = 44100;

/// The game's sounds, made by code at start-up (no sound files): short effects and one music loop.
/// Names are what scene files use (`PlaySound: {sound: pop}`, a Button's `sound`).
enum class SoundId { Pop, Gulp, Thud, Whoosh, Fanfare, Click, Music, Count };

inline constexpr std::array<std::string_view, size_t(SoundId::Count)> kSoundNames = {
    "pop", "gulp", "thud", "whoosh", "fanfare", "click", "music"};

/// The sound of that name; -1 when there is none.
int FindSound(std::string_view name);
/// The effects a scene may play ("pop, gulp, ..."; the music loop is not one), for error messages.
std::string_view SoundNameList();

/// One sound as mono samples in -1..1 at kAudioRate.
struct SoundClip {
  std::vector<float> samples;
};

/// Every sound, synthesized once. Building all of them takes tens of milliseconds (the music
/// loop is most of it), more than a whole start of the level.
struct SoundBank {
  std::array<SoundClip, size_t(SoundId::Count)> clips;
  static SoundBank Build();
  const SoundClip& operator[](SoundId id) const { return clips[size_t(id)]; }
};

/// The sound bank, synthesized the first time a sound is mixed: a start with nobody listening
/// (headless, no output) never pays for it, and one with an output has it made on a thread of
/// its own while the level loads (MakeInBackground), so that no frame waits for it. Get is safe
/// from any thread; the first caller to arrive makes it (or waits for the thread making it).
class LazySoundBank {
 public:
  LazySoundBank() = default;
  /// A bank made already (tests, tools).
  explicit LazySoundBank(std::shared_ptr<const SoundBank> made);
  ~LazySoundBank();
  LazySoundBank(const LazySoundBank&) = delete;
  LazySoundBank& operator=(const LazySoundBank&) = delete;

  /// Starts making the bank on a thread of its own (where there are threads; in a browser the
  /// first Get makes it).
  void MakeInBackground();
  const SoundBank& Get();
  /// Whether the bank exists yet (for tests).
  bool made() const;

 private:
  mutable std::mutex mutex_;
  std::once_flag once_;
  std::shared_ptr<const SoundBank> bank_;
  std::thread maker_;
};

}  // namespace bd
