#pragma once

#include "platform/math/Mat4.h"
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

  /// View matrix from the object's world pose.
  Mat4 View() const;
  Mat4 Projection(float aspect) const;

  float fieldOfView = 60;  ///< vertical, degrees
  Rgba backgroundColor = Rgba::FromBytes(49, 77, 121, 255);
  float nearClip = 0.3f;
  float farClip = 1000;
};

}  // namespace bd
