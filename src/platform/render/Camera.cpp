#include "platform/render/Camera.h"

#include "platform/scene/Scene.h"

namespace bd {

const ClassInfo& Camera::Info() {
  static const ClassInfo info = ClassBuilder<Camera>("Camera")
                                    .Field("fieldOfView", &Camera::fieldOfView)
                                    .Field("backgroundColor", &Camera::backgroundColor)
                                    .Field("nearClip", &Camera::nearClip)
                                    .Field("farClip", &Camera::farClip)
                                    .Build();
  return info;
}

Camera* Camera::Main(Scene& scene) {
  SceneObject* o = scene.FindWithTag("MainCamera");
  return o ? o->TryGet<Camera>() : nullptr;
}

Mat4 Camera::View() const {
  const SceneObject& o = object();
  const Vec3 eye = o.position();
  return Mat4::LookAt(eye, eye + o.forward(), o.up());
}

Mat4 Camera::Projection(float aspect) const { return Mat4::Perspective(fieldOfView, aspect, nearClip, farClip); }

}  // namespace bd
