#pragma once

#include <array>
#include <string_view>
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

/// Every sound, synthesized once. Building all of them takes a few milliseconds.
struct SoundBank {
  std::array<SoundClip, size_t(SoundId::Count)> clips;
  static SoundBank Build();
  const SoundClip& operator[](SoundId id) const { return clips[size_t(id)]; }
};

}  // namespace bd
