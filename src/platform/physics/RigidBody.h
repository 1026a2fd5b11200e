#pragma once

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"

namespace bd {

/// How AddForce treats its vector.
enum class ForceMode {
  Force,           ///< continuous, in newtons, over the next step
  Impulse,         ///< a change of momentum at the next step
  VelocityChange,  ///< a change of velocity at the next step, whatever the mass
  Acceleration,    ///< continuous, whatever the mass
};

/// Lets the physics world move its object. A body takes part in the world through the Collider
/// on the same object; a body without one is never simulated.
///
/// Dynamic bodies are moved by the world and write their pose back to the transform after each
/// step (also when parented). Kinematic bodies follow their transform. Moving the transform of a
/// dynamic body by code teleports it before the next step; its velocity stays.
///
/// The settings below are read at every step, so changing them takes effect at the next one.
class RigidBody : public Component {
  BD_COMPONENT(RigidBody)

 public:
  /// Constraint bits: freeze position x 2, y 4, z 8; freeze rotation x 16, y 32, z 64.
  static constexpr int kFreezePositionX = 2, kFreezePositionY = 4, kFreezePositionZ = 8;
  static constexpr int kFreezeRotationX = 16, kFreezeRotationY = 32, kFreezeRotationZ = 64;

  /// Queued: applied at the next world step, on top of any velocity set before it.
  void AddForce(Vec3 v, ForceMode mode = ForceMode::Force);
  /// Takes effect at once: velocity() reads it back before the next step.
  void SetVelocity(Vec3 v);
  Vec3 velocity() const { return velocity_; }
  void SetAngularVelocity(Vec3 v);
  Vec3 angularVelocity() const { return angularVelocity_; }

  float mass = 1;
  bool isKinematic = false;
  bool useGravity = true;
  int constraints = 0;
  float drag = 0;         ///< linear damping, 0..1 of velocity per second (roughly)
  float angularDrag = 0.05f;
  /// A resting dynamic body may fall asleep (and is woken by what touches it). False keeps it
  /// simulated every step.
  bool canSleep = true;

  void Enabled() override;
  void Disabled() override;

  // The world's side: what is queued, and the state after the last step.
  struct Pending {
    Vec3 impulse;         ///< momentum to add
    Vec3 velocityChange;  ///< velocity to add
    Vec3 force;           ///< force over the step
    Vec3 acceleration;    ///< acceleration over the step
    bool velocitySet = false;
    bool angularVelocitySet = false;
    bool Any() const {
      return velocitySet || angularVelocitySet || impulse != Vec3{} || velocityChange != Vec3{} || force != Vec3{} ||
             acceleration != Vec3{};
    }
  };
  Pending& pending() { return pending_; }
  void SetStateFromWorld(Vec3 velocity, Vec3 angularVelocity) {
    velocity_ = velocity;
    angularVelocity_ = angularVelocity;
  }

 private:
  Pending pending_;
  Vec3 velocity_;
  Vec3 angularVelocity_;
};

}  // namespace bd
