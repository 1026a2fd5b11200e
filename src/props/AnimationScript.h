#pragma once

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"

namespace game {

/// The all-round prop mover, each part switched on by the scene: a spin about the local axes, a
/// drift back and forth along local z, and a scale pulse between two scales.
///
/// The drift moves a fixed distance per physics step (not per second). Its sign flips at the end
/// of every second leg only, so the legs run + - - + + - - ... and the prop swings between +A and
/// -A around where it started, A being one leg's distance.
class AnimationScript : public bd::Behaviour {
  BD_COMPONENT(AnimationScript)

 public:
  /// Draws the spin rate, the drift speed and the drift leg length (whatever the scene set).
  void Started() override;
  void PhysicsStep() override;

  bool isAnimated = false;
  bool isRotating = false;
  bool isFloating = false;
  bool isScaling = false;

  bd::Vec3 rotationAngle;      ///< degrees per second per unit of rotationSpeed, per local axis
  float rotationSpeed = 0;     ///< drawn in [10, 20] at start
  float floatSpeed = 0;        ///< units per step along local z, drawn in [0.001, 0.006]
  float floatRate = 0;         ///< seconds per drift leg, drawn in [0.4, 0.8]
  bd::Vec3 startScale;         ///< aimed at on the way down
  bd::Vec3 endScale;           ///< aimed at on the way up
  float scaleSpeed = 0;        ///< approach rate of the scale, per second
  float scaleRate = 0;         ///< seconds per scale leg

 private:
  void Spin(float dt);
  void Drift(float dt);
  void Pulse(float dt);

  bool goingUp = true;
  float floatTimer = 0;
  bool scalingUp = true;
  float scaleTimer = 0;
};

}  // namespace game
