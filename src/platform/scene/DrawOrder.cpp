/*
 * Walks the scene depth first from its roots; an inactive object ends its branch, so active
 * children below it are skipped too.
 */
#include "platform/scene/DrawOrder.h"

#include "platform/scene/Scene.h"

namespace bd {
namespace {

void Visit(SceneObject& o, const std::function<void(SceneObject&)>& visit) {
  if (!o.activeSelf()) return;
  visit(o);
  for (SceneObject* child : o.children()) Visit(*child, visit);
}

}  // namespace

void ForEachInDrawOrder(const Scene& scene, const std::function<void(SceneObject&)>& visit) {
  for (SceneObject* root : scene.roots()) Visit(*root, visit);
}

}  // namespace bd
