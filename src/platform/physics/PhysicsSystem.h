#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/ComponentRef.h"
#include "platform/scene/EngineSystem.h"
#include "platform/scene/ObjectRef.h"

namespace bd {

class Collider;
class Engine;

/// The physics phase of the frame. Each physics step, after every PhysicsStep() hook:
///   1. sync the world from the scene (kinematic bodies from their transforms, moved static
///      colliders, body settings, velocities set), then apply the queued forces and impulses;
///   2. one world step of exactly 0.02 s;
///   3. dynamic bodies write their pose back to their transforms;
///   4. trigger contacts that began in this step are dispatched, outside the backend:
///      TriggerEntered(other) on every live component of both objects, each call guarded.
class PhysicsSystem : public EngineSystem {
 public:
  explicit PhysicsSystem(std::unique_ptr<PhysicsWorld> world);
  ~PhysicsSystem() override;

  /// The engine's physics, or nullptr when it runs without.
  static PhysicsSystem* Of(Engine& engine);

  void StepPhysics(Engine& engine, float dt) override;
  void SceneUnloading(Scene& scene) override;

  PhysicsWorld& world() { return *world_; }

  // Colliders report here when they become live or stop. A body that comes or goes (enabled,
  // disabled) is noticed by the world at its next sync.
  void ColliderLive(Collider& c);
  void ColliderDead(Collider& c);
  /// A RigidBody on `object` became live or stopped: its collider's entry is rebuilt at the next sync.
  void BodyChanged(SceneObject& object);

  /// Called with (watched object's collider, the other collider) for each trigger contact that
  /// begins on `watched`, after its components have had theirs. For state-machine actions and
  /// other listeners that are not components of the object. Returns an id for RemoveListener.
  using TriggerListener = std::function<void(Collider& own, Collider& other)>;
  int AddTriggerListener(SceneObject& watched, TriggerListener listener);
  void RemoveTriggerListener(int id);

  bool Raycast(const Ray& ray, float length, uint32_t mask, RaycastHit& hit);

 private:
  struct Listener {
    int id;
    ObjectRef watched;
    TriggerListener call;
  };
  void Dispatch(Collider& own, Collider& other);

  std::unique_ptr<PhysicsWorld> world_;
  std::set<std::pair<uint64_t, uint64_t>> touching_;  // worldId pairs overlapping after the last step
  std::vector<std::pair<Collider*, Collider*>> overlaps_;
  std::vector<Listener> listeners_;
  int nextListener_ = 1;
  uint64_t nextWorldId_ = 1;
};

}  // namespace bd
