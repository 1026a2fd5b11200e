#pragma once

#include "platform/math/Rgba.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ComponentRef.h"
#include "platform/text/Label.h"

namespace game {

/// Publishes the level number to the process-wide counters that builders, spawners and the
/// analytics events read, shows it on three labels, and stores the next level on completion.
class levelPlayer : public bd::Behaviour {
  BD_COMPONENT(levelPlayer)

 public:
  void Created() override;
  void Started() override;

  void saveLevelPlusUn();
  /// Tints the end-screen level label: face lightened, outline darkened, both opaque.
  void PaintLevel(bd::Rgba levelcolor);
  /// The tint PaintLevel gives: face 30% toward white, outline 60% toward black, both opaque
  /// whatever the alpha of `c`. The multiplier label is tinted the same way.
  static void TintLabel(bd::Label& label, bd::Rgba c);

  /// The current level; 0 until the first level scene of the process starts.
  static int thelevel;
  static int thelevelPlusUn;

  bd::ComponentRef<bd::Label> levelOfPlayer;
  bd::ComponentRef<bd::Label> levelOfPlayerPlusUn;
  bd::ComponentRef<bd::Label> levelOfPlayerPlusUn2;
  bd::ObjectRef StartLevel;
  bd::ObjectRef EndLevel;
  bd::ObjectRef EndLevel2;
};

}  // namespace game
