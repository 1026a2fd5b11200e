#pragma once

namespace bd {

class SceneSections;

/// Teaches the scene loader the "animations" section (the states Animators play) and checks
/// that every Animator names a controller and states that exist. Format: docs/scene-format.md.
void RegisterAnimationSection(SceneSections& sections);

}  // namespace bd
