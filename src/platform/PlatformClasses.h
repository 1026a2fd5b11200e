#pragma once

#include "platform/scene/ClassRegistry.h"

namespace bd {

/// Adds the platform's own components (Label, Renderer, Camera, ...) to the registry. It lives at
/// the top of the platform layer because it names components of every folder below it.
void RegisterPlatformClasses(ClassRegistry& registry);

}  // namespace bd
