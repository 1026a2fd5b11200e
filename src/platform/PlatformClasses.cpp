/*
 * Gathers the platform's component classes and machine actions into the registries passed in, so
 * that start-up code can add each set with a single call.
 */
#include "platform/PlatformClasses.h"

#include "platform/anim/Animator.h"
#include "platform/audio/FeelComponents.h"
#include "platform/FeelActions.h"
#include "platform/machine/BuiltinActions.h"
#include "platform/machine/Machine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/StepMover.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasAnchor.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace bd {

// A new platform component needs its own line here, unless it belongs to the group that
// RegisterFeelClasses adds at the end.
void RegisterPlatformClasses(ClassRegistry& registry) {
  registry.Add(Label::Info());
  registry.Add(Renderer::Info());
  registry.Add(Camera::Info());
  registry.Add(Slider::Info());
  registry.Add(Animator::Info());
  registry.Add(RigidBody::Info());
  registry.Add(Collider::Info());
  registry.Add(StepMover::Info());
  registry.Add(PhysicsSettings::Info());
  registry.Add(Machine::Info());
  registry.Add(Image::Info());
  registry.Add(Button::Info());
  registry.Add(CanvasAnchor::Info());
  RegisterFeelClasses(registry);
}

// Joins two groups kept elsewhere; a new action belongs in one of them, not here.
void RegisterPlatformActions(ActionRegistry& registry) {
  RegisterBuiltinActions(registry);
  RegisterFeelActions(registry);
}

}  // namespace bd
