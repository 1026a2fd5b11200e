#pragma once

// The peer runner workload (see bench/README.md): a track, pickups, balls, obstacles, animated
// props and a kinematic runner, 2400 frames of 1/60 s = 2000 physics steps. Built from a small
// scene of templates by an engine-level test component, as the peer builds it in a script.

#include <string>

namespace bdbench {

struct WorkloadSummary {
  int scale = 1;
  int objects = 0;          ///< scene objects after the build
  int stacked = 0;          ///< cubes carried at the kick
  int kicked = 0;
  double kickedMeanZ = 0, kickedMinZ = 0, kickedMaxZ = 0, kickedMeanY = 0;
  int frames = 0, steps = 0, countCalls = 0;
  int ballsMoved = 0, ballsFell = 0;
  std::string hitBalls;     ///< indices of the balls moved, "4 9 11"

  std::string Format() const;
};

/// Builds the workload at `scale` (1, 2 or 4) and runs it; with `startupOnly`, builds it and runs
/// one frame. With `kinematicPickups`, every pickup has a kinematic body from the start (as a
/// scene made of the game's pieces has), made dynamic at the kick. The scene's own messages go to
/// the log.
WorkloadSummary RunWorkload(int scale, bool startupOnly = false, bool kinematicPickups = false);

}  // namespace bdbench
