/*
 * Reaches the scene, engine and clock through the owning object, so these calls need the component
 * to be attached first.
 */
#include "platform/scene/Component.h"

#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace bd {

Scene& Component::scene() const { return object_->scene(); }

Engine& Component::engine() const { return object_->scene().engine(); }

Time& Component::time() const { return engine().time(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored before the scene is told, so IsLive() already gives the new answer during the update.
  enabled_ = enabled;
  object_->scene().UpdateLiveness(*this);
}

bool Component::IsLive() const { return enabled_ && object_->ActiveInHierarchy(); }

void Component::StartRoutine(const char* name, double seconds, std::function<void()> resume) {
  engine().StartRoutine(*this, name, seconds, std::move(resume));
}

}  // namespace bd
