/*
 * Registers driver commands that pause and resume the engine and print one line about its sound
 * and pulse state. The handlers fetch the engine through the driver on each call, so the driver
 * must outlive them.
 */
#include "app/FeelCommands.h"

#include <fmt/format.h>

#include <ostream>

#include "app/Driver.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/Engine.h"

namespace bd {

void AddFeelCommands(Driver& driver) {
  // As when the window loses focus: game time stops until `resume` or a tap on "TAP TO RESUME".
  driver.AddCommand("pause", "pause", 0, 0, [&driver](const Driver::Args&) { driver.engine().Pause(); });
  driver.AddCommand("resume", "resume", 0, 0, [&driver](const Driver::Args&) { driver.engine().Resume(); });
  driver.AddCommand("audio", "audio", 0, 0, [&driver](const Driver::Args&) {
    Engine& e = driver.engine();
    AudioSystem* a = AudioSystem::Of(e);
    if (!a) throw Driver::Failure{"this run has no audio system"};
    std::string played;
    // Sound names are joined with commas and no spaces, and a dash stands for none, so the line
    // keeps the same number of space-separated columns for a script to split.
    for (SoundId s : a->playedThisFrame()) played += (played.empty() ? "" : ",") + std::string(kSoundNames[size_t(s)]);
    driver.out() << fmt::format("sounds {} pulses {} music {} paused {} played {}\n", a->soundsPlayed(),
                                a->pulsesSent(), a->musicPlaying() ? "on" : "off", e.paused() ? "yes" : "no",
                                played.empty() ? "-" : played);
  });
}

}  // namespace bd
