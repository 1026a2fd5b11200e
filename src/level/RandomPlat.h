#pragma once

#include <vector>

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ComponentRef.h"
#include "platform/scene/TemplateRef.h"

namespace game {

class colorMat;

/// Lays out the level's track once, at the scene's start: nineteen segments every 21 units
/// along +z under AllLevel, the last one the final segment, and a cube row on each of the first
/// eighteen that repeats neither of the two rows before it. Has the colour scheme drawn first.
class RandomPlat : public bd::Behaviour {
  BD_COMPONENT(RandomPlat)

 public:
  void Started() override;

  void GenerateObjects();
  /// `amountobstacle` has no effect: the layout is fixed by the 21-unit spacing.
  void GenerateObject(int amountobstacle);
  /// The next cube-row index: never the most recent pick nor the one before it.
  int GetRandom();

  // Segment spacing and where the track ends (the next segment's z is compared to these).
  static constexpr float kSegmentLength = 21;
  static constexpr float kFinalSegmentFrom = 380;
  static constexpr float kTrackEnd = 405;

  /// Entry 0: the ordinary segment, entry 1: the final segment.
  std::vector<bd::TemplateRef> SpawnObjects;
  /// Cube-row templates; the pick rule needs at least three.
  std::vector<bd::TemplateRef> CubeEmp;
  bd::ObjectRef tmpCube;
  int RandomOption = 0;
  int numberOfPlat = 0;
  /// The level as the last build saw it; one per process, kept across scene loads.
  static int thelevel2;
  /// The level copied at this builder's start; HidePerfScript reads it.
  int thelevel3 = 0;
  bd::ObjectRef AllLevel;
  // The row history, newest first: lastNumber1, lastNumber0, lastNumber3.
  int lastNumber1 = 1;
  int lastNumber2 = 1;
  int lastNumber0 = 0;
  int lastNumber3 = 0;
  /// World z of the next segment: 21 at start, 420 once the track is built.
  float Space = 0;
  bd::ObjectRef tmp;
  float posTmp = 0;
  bd::ComponentRef<colorMat> sn;
  int lol = 0;
};

}  // namespace game
