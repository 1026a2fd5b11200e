#pragma once

#include <functional>

namespace bd {

class Scene;
class SceneObject;

/// Visits every active object in drawing order: scene order, parents before their children.
/// Screen UI is drawn in this order, so later objects cover earlier ones; hit tests and the
/// renderer's pose history walk the scene the same way.
void ForEachInDrawOrder(const Scene& scene, const std::function<void(SceneObject&)>& visit);

}  // namespace bd
