#pragma once

namespace bd {

/// Registers the feedback actions (PlaySound, Vibrate) and the load check of what they name:
/// a sound that does not exist (in PlaySound or a Button's `sound`), a pitch, volume, duration
/// or strength out of range is a load error with file and line.
void RegisterFeelSection();

}  // namespace bd
