#pragma once

#include <string>
#include <vector>

#include "platform/math/Rgba.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace game {

/// The run-out answering the kick, on the live multiplier label ("xN" on the canvas): while the
/// label shows, every zone the front cube has reached is lit (its plane back to its own colour
/// from the shadow the kick puts every zone in, with a white flash as it is reached) and the
/// label reads that zone's multiplier, popping (its Animator's `pop`) and swelling the zone's own
/// label, with a note a step higher, each time the front cube enters a new zone. The front cube's reach is the
/// run's machine variable `variable` on `flow` (the flow measures it every frame of the flight),
/// so this adds no search of its own. The zones are the children `Zone1`..`ZoneN` and
/// `ZoneLabel1`..`ZoneLabelN` of the object tagged `segmentTag`, found when the label shows;
/// zone k covers segment-local z from `start` + (k − 1) × `length`, the last one everything
/// beyond (the flow's tally reads the same zones).
class ZoneLighter : public bd::Behaviour {
  BD_COMPONENT(ZoneLighter)

 public:
  void Enabled() override;
  void Frame() override;

  /// The end screen covers the run-out: its zone labels go, so no text is ever drawn over them.
  void HideLabels();

  bd::ObjectRef flow;
  std::string variable = "kickZ";
  std::string segmentTag = "FinalSegment";
  float start = 27;     ///< segment-local z where zone 1 begins
  float length = 2.5f;  ///< of each zone along z
  int count = 10;  ///< zones (1..100)
  std::string format = "x{}";
  float dim = 0.45f;           ///< brightness of a zone not reached yet
  float glow = 0.6f;           ///< share of white in a zone's flash as it is reached
  float pulse = 1.4f;          ///< a newly reached zone's label swells to this scale...
  float pulseSeconds = 0.25f;  ///< ...and settles back in this time
  std::string sound = "pop";   ///< played as each zone is reached (empty: silent)...
  float pitchStep = 0.08f;     ///< ...a little higher for each zone further
  int lit = 0;                 ///< zones lit now (0 until a cube reaches zone 1)

 private:
  void FindZones();
  int ZoneAt(float z) const;
  void Light(int zones);
  void Paint(size_t zone, float flash);

  struct Zone {
    bd::ObjectRef plane, label;
    bd::Rgba color;
  };
  std::vector<Zone> zones_;
  float segmentZ_ = 0;
  float pulseLeft_ = 0;
  int pulsed_ = -1;  // index of the zone label swelling now
  bool found_ = false;   // the zones were looked up since the label showed
  bool broken_ = false;  // no flow or no run-out: the error was logged, the label stays idle
};

}  // namespace game
