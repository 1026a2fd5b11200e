/*
 * Two machine actions that do all their work in Enter and finish there. Their classes stay local
 * to this file; other code reaches them through the ActionClass accessors or RegisterFeelActions.
 * Numeric parameters are resolved against the running machine on entry, so a variable's value at
 * that moment is the one used.
 */
#include "platform/FeelActions.h"

#include "platform/audio/AudioSystem.h"
#include "platform/machine/ActionBuilder.h"
#include "platform/machine/ActionRegistry.h"
#include "platform/machine/Machine.h"
#include "platform/scene/Engine.h"

namespace bd {

namespace {

class PlaySound : public MachineAction {
  BD_ACTION(PlaySound)
 public:
  void Reset() override {
    // These defaults repeat the member initialisers below; change both together.
    sound.clear();
    pitch = 1.0f;
    volume = 1.0f;
  }
  void Enter() override {
    // The scene check has already refused names that are no sound.
    if (!PlayNamedSound(machine().engine(), sound, pitch.Get(machine()), volume.Get(machine()))) {
      // Only an unknown name gets here: PlayNamedSound also returns true when sound is off or the
      // engine has no audio system.
      machine().LogActionError(*this, "no sound \"" + sound + "\"");
    }
    // Reached after a failed lookup too, so a bad name does not keep the action running.
    Finish();
  }

  std::string sound;
  FloatVar pitch = 1.0f;
  FloatVar volume = 1.0f;
};

const ActionClass& PlaySound::Info() {
  static const ActionClass info = ActionBuilder<PlaySound>("PlaySound")
                                      .Param("sound", &PlaySound::sound)
                                      .Param("pitch", &PlaySound::pitch)
                                      .Param("volume", &PlaySound::volume)
                                      .Build();
  return info;
}

class Vibrate : public MachineAction {
  BD_ACTION(Vibrate)
 public:
  void Reset() override {
    duration = 0.05f;
    strength = 1.0f;
  }
  void Enter() override {
    // Without an audio system the pulse is skipped and the action still finishes.
    if (AudioSystem* a = AudioSystem::Of(machine().engine())) a->Vibrate(duration.Get(machine()), strength.Get(machine()));
    Finish();
  }

  FloatVar duration = 0.05f;
  FloatVar strength = 1.0f;
};

const ActionClass& Vibrate::Info() {
  static const ActionClass info = ActionBuilder<Vibrate>("Vibrate")
                                      .Param("duration", &Vibrate::duration)
                                      .Param("strength", &Vibrate::strength)
                                      .Build();
  return info;
}

}  // namespace

const ActionClass& PlaySoundAction() { return PlaySound::Info(); }
const ActionClass& VibrateAction() { return Vibrate::Info(); }

void RegisterFeelActions(ActionRegistry& registry) {
  registry.Add(PlaySound::Info());
  registry.Add(Vibrate::Info());
}

}  // namespace bd
