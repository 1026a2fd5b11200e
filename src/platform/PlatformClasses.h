#pragma once

#include "platform/machine/ActionRegistry.h"
#include "platform/scene/ClassRegistry.h"

namespace bd {

/// Adds the platform's own components (Label, Renderer, Camera, ...) to the registry. It lives at
/// the top of the platform layer because it names components of every folder below it.
void RegisterPlatformClasses(ClassRegistry& registry);

/// Adds the platform's machine actions (the built-ins, the flow actions, PlaySound and Vibrate).
void RegisterPlatformActions(ActionRegistry& registry);

}  // namespace bd
