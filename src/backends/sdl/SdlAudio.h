#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioSystem.h"

namespace bd {

/// Opens SDL's audio output (mono, 16-bit, kAudioRate). With `followGameTime` the game hands
/// over each frame's samples and the device plays exactly those, in order (scripted and
/// headless runs: SDL_AUDIODRIVER=disk then writes the game's sound frame by frame); otherwise
/// the device's thread pulls from `mixer` as it plays. A sound card is never waited for (what
/// does not fit its 4 s buffer is dropped); the disk driver's file is, so a recording is whole. Null with `error` set when there is no
/// device.
std::unique_ptr<AudioDevice> OpenSdlAudio(std::shared_ptr<Mixer> mixer, bool followGameTime, std::string& error);

/// The first vibration motor SDL can rumble (in the browser: navigator.vibrate); null when there
/// is none. Never reports an error.
std::unique_ptr<Haptics> OpenSdlHaptics();

}  // namespace bd
