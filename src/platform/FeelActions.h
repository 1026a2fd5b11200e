#pragma once

#include "platform/machine/ActionClass.h"

namespace bd {

class ActionRegistry;

/// Adds the feedback actions to `registry`:
///   PlaySound  play a sound by name: `sound`, `pitch` (1, a value or a float variable),
///              `volume` (1); on entry, then finishes
///   Vibrate    one pulse of the vibration motor: `duration` (0.05 s), `strength` (1); on entry,
///              then finishes
/// Both do nothing when the player switched the sound or the vibration off, or the device has
/// none.
void RegisterFeelActions(ActionRegistry& registry);

const ActionClass& PlaySoundAction();
const ActionClass& VibrateAction();

}  // namespace bd
