#pragma once

#include <set>
#include <string>

#include "platform/core/Screen.h"
#include "platform/render/DrawList.h"

namespace bd {

class PoseHistory;
class Scene;
class SceneObject;

/// Works out a frame's DrawList from the scene: every live renderer the main camera can see
/// (outside the view volume, or wholly past the fog's end when the fog is the sky's colour, it is
/// left out), opaque ones near to far and transparent ones far to near; world labels; then the
/// canvas laid out in scene order (images, buttons, sliders as triangles, screen labels). It
/// lives in ui/ because it reads the components of render, text and ui alike.
class DrawListBuilder {
 public:
  /// Fills `out` for `screen`, objects drawn `alpha` (0..1) of the way from their pose at the
  /// last step but one to the last (`poses`).
  void Build(Scene& scene, const PoseHistory& poses, float alpha, Screen screen, DrawList& out);

 private:
  bool FindMeshOf(const std::string& name, MeshId& mesh);

  std::set<std::string, std::less<>> unknownMeshes_;  // each told once
};

/// Whether the object is drawn in the world (a live renderer or world label, or a live camera),
/// so its pose is recorded after each physics step.
bool HasDrawnPose(const SceneObject& object);

}  // namespace bd
