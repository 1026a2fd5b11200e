#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/BlockPool.h"
#include "platform/scene/ClassInfo.h"

namespace bd {

class Collider;
class Engine;
class Scene;
class SceneObject;
class Time;

/// A part attached to a scene object: a platform part (label, renderer, collider, ...) or a game
/// behaviour. The engine calls the hooks below; each does nothing unless overridden.
///
/// Lifecycle: Created() once, when the object is first active in the hierarchy; Enabled() and
/// Disabled() each time the component becomes live or stops being live (live = enabled and its
/// object active in the hierarchy); Started() once, before the first tick it takes part in;
/// PhysicsStep() and Frame() every tick while live; Destroyed() once, when the object goes.
class Component {
 public:
  virtual ~Component() = default;
  virtual const ClassInfo& Class() const = 0;

  /// A level makes and frees its components by the thousand: they come from the BlockPool (the
  /// virtual destructor hands back each class's own size).
  static void* operator new(size_t size) { return BlockPool::Allocate(size); }
  static void operator delete(void* block, size_t size) noexcept { BlockPool::Free(block, size); }

  virtual void Created() {}
  virtual void Enabled() {}
  virtual void Disabled() {}
  virtual void Started() {}
  virtual void PhysicsStep() {}
  virtual void Frame() {}
  virtual void TriggerEntered(Collider& other) { (void)other; }
  virtual void Destroyed() {}

  SceneObject& object() const { return *object_; }
  Scene& scene() const;
  Engine& engine() const;
  Time& time() const;

  bool enabled() const { return enabled_; }
  /// Enables or disables this component; Enabled() / Disabled() follow when liveness changes.
  void SetEnabled(bool enabled);
  /// Enabled, and its object active in the hierarchy.
  bool IsLive() const;
  bool started() const { return started_; }
  /// Creation order across the process; breaks ties within one execution order.
  uint64_t sequence() const { return sequence_; }
  /// Class().order, kept from when the component joined its scene (the sorts of a level's build
  /// compare it thousands of times).
  int executionOrder() const { return order_; }

  /// Starts a timed routine: after `seconds` of game time, `resume` runs (unless this
  /// component's object is destroyed or deactivated first). `name` appears in error lines.
  void StartRoutine(const char* name, double seconds, std::function<void()> resume);

 private:
  friend class Scene;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  uint64_t sequence_ = 0;  // creation order, the tie-break within one execution order
  int order_ = 0;          // the class's execution order, kept here for the sorts of a build
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;  // whether Enabled() was delivered without a matching Disabled()
  bool started_ = false;
  bool startQueued_ = false;
};

/// Game code derives from Behaviour; platform parts derive from Component directly.
class Behaviour : public Component {};

}  // namespace bd
