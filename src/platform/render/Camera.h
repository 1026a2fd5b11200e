#pragma once

#include "platform/core/Screen.h"
#include "platform/math/Mat4.h"
#include "platform/math/Ray.h"
#include "platform/math/Vec2.h"
#include "platform/math/Rgba.h"
#include "platform/scene/ClassBuilder.h"

namespace bd {

class Scene;

/// A perspective camera looking along its object's +z. The main camera is the one on the first
/// active object tagged "MainCamera".
class Camera : public Component {
  BD_COMPONENT(Camera)

 public:
  /// The camera on the first active object tagged "MainCamera", or nullptr.
  static Camera* Main(Scene& scene);

  /// View matrix from the object's world pose. The world is left-handed (x right, y up, z ahead):
  /// the object's right is the screen's right, and eye space looks down -z as the projection
  /// expects. Scale of the camera object is ignored.
  Mat4 View() const;
  Mat4 Projection(float aspect) const;
  /// The view matrix of an eye at `eye` turned by `rotation` (as View() builds it).
  static Mat4 ViewMatrix(Vec3 eye, const Quat& rotation);

  /// The ray from the camera through a screen point (pixels, origin top-left, y down), starting
  /// on the near plane.
  Ray ScreenPointToRay(Vec2 point, const Screen& screen) const;
  /// Where a world point lands on the screen, in pixels (origin top-left, y down); z is the
  /// distance in front of the camera (negative behind it).
  Vec3 WorldToScreenPoint(Vec3 world, const Screen& screen) const;

  float fieldOfView = 60;  ///< vertical, degrees
  Rgba backgroundColor = Rgba::FromBytes(49, 77, 121, 255);
  float nearClip = 0.3f;
  float farClip = 1000;
};

}  // namespace bd
