#pragma once

namespace bd {

class SceneSections;

/// Adds the load check of what the feedback actions (PlaySound, Vibrate) name:
/// a sound that does not exist (in PlaySound or a Button's `sound`), a pitch, volume, duration
/// or strength out of range is a load error with file and line.
void RegisterFeelSection(SceneSections& sections);

}  // namespace bd
