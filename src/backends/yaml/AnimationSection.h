#pragma once

namespace bd {

/// Teaches the scene loader the "animations" section (the states Animators play) and checks
/// that every Animator names a controller and states that exist. Format: docs/scene-format.md.
void RegisterAnimationSection();

}  // namespace bd
