#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/physics/Physics.h"

namespace bd {

class Collider;

/// The narrow interface a physics backend implements. The world keeps one entry per live
/// collider; everything else (poses, shapes, body settings, queued forces) it reads from the
/// components in Sync(). Which body a collider has is told by BodyChanged(), not looked up.
class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;

  /// A collider became live / stops being live (or its body was added or removed).
  virtual void Add(Collider& collider) = 0;
  virtual void Remove(Collider& collider) = 0;
  /// A body on the collider's object came or went: look again at the next sync.
  virtual void BodyChanged(Collider& collider) = 0;

  /// Brings the world in line with the scene: transforms moved by code, shapes and scales,
  /// body settings, velocities set and forces queued since the last step.
  virtual void Sync() = 0;
  /// One step of exactly `dt`; afterwards dynamic bodies have written their pose and velocity
  /// back.
  virtual void Step(float dt) = 0;
  /// Pairs of live colliders that overlap after the last step, at least one of them a trigger.
  /// Each pair once, the lower worldId first.
  virtual void TriggerOverlaps(std::vector<std::pair<Collider*, Collider*>>& out) = 0;
  /// See Physics::Raycast; the caller has synced the world.
  virtual bool Raycast(const Ray& ray, float length, uint32_t mask, RaycastHit& hit) = 0;
  /// Number of colliders in the world.
  virtual size_t size() const = 0;

  /// How long a dynamic body that may sleep must rest before it falls asleep (seconds; 0 never).
  /// Bodies with canSleep false are simulated every step whatever this says.
  static constexpr float kDefaultSleepAfter = 2;
  virtual void SetSleepAfter(float seconds) = 0;
  virtual float sleepAfter() const = 0;

  /// How deep two bodies may sink into each other and still be pushed apart through their
  /// velocities (metres); deeper, they are only moved apart. Through the velocities a tall pile
  /// holds itself up; moved apart alone, the weight above keeps pressing it down.
  static constexpr float kDefaultPushApartDepth = 0.04f;
  virtual void SetPushApartDepth(float metres) = 0;
  virtual float pushApartDepth() const = 0;

  /// When the contact solver may stop before its last sweep of a step: once no contact's
  /// velocity changed by more than this in a sweep (metres a second), further sweeps would move
  /// nothing that shows. 0 always sweeps the full count.
  static constexpr float kDefaultSolverTolerance = 0;
  virtual void SetSolverTolerance(float speed) = 0;
  virtual float solverTolerance() const = 0;

  /// Below which speeds a dynamic body counts as resting for `sleepAfter` (metres a second; the
  /// turning one in radians a second).
  static constexpr float kDefaultRestSpeed = 0.8f, kDefaultRestTurn = 1.0f;
  virtual void SetRestSpeed(float speed, float turn) = 0;
  virtual float restSpeed() const = 0;
};

}  // namespace bd
