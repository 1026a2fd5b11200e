/*
 * Turns the object's pose and the lens fields into view and projection matrices, and converts
 * between pixels and world points. ScreenPointToRay() and WorldToScreenPoint() undo each other, so
 * the half-angle tangent, the aspect and the flip of y must stay the same in both.
 */
#include "platform/render/Camera.h"

#include <cmath>
#include <numbers>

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

Mat4 Camera::View() const { return ViewMatrix(object().position(), object().rotation()); }

// The first index of m is the column, so the translation sits in m[3]. With no rotation and the
// eye at (0, 0, -10), back is (0, 0, -1) and the world origin lands at eye-space z = -10, which is
// ahead.
Mat4 Camera::ViewMatrix(Vec3 eye, const Quat& r) {
  const Vec3 right = r.Rotate({1, 0, 0}), up = r.Rotate({0, 1, 0}), back = -r.Rotate({0, 0, 1});
  Mat4 v;
  v.m[0][0] = right.x; v.m[1][0] = right.y; v.m[2][0] = right.z; v.m[3][0] = -right.Dot(eye);
  v.m[0][1] = up.x;    v.m[1][1] = up.y;    v.m[2][1] = up.z;    v.m[3][1] = -up.Dot(eye);
  v.m[0][2] = back.x;  v.m[1][2] = back.y;  v.m[2][2] = back.z;  v.m[3][2] = -back.Dot(eye);
  return v;
}

Mat4 Camera::Projection(float aspect) const { return Mat4::Perspective(fieldOfView, aspect, nearClip, farClip); }

namespace {

float Aspect(const Screen& screen) {
  return screen.height > 0 ? float(screen.width) / float(screen.height) : 1.0f;
}

}  // namespace

Ray Camera::ScreenPointToRay(Vec2 point, const Screen& screen) const {
  const SceneObject& o = object();
  const Quat r = o.rotation();
  // Normalised device coordinates: -1..1, y up.
  const float nx = screen.width > 0 ? 2.0f * point.x / float(screen.width) - 1.0f : 0.0f;
  // On a screen 600 high, y = 0 gives 1 and y = 600 gives -1.
  const float ny = screen.height > 0 ? 1.0f - 2.0f * point.y / float(screen.height) : 0.0f;
  // Half the field of view in radians: 60 degrees gives tan 30, about 0.577.
  const float tanHalf = std::tan(fieldOfView * std::numbers::pi_v<float> / 360.0f);
  // Local z is exactly 1, so scaling by nearClip below puts the start at that depth, on the plane
  // even for points off centre.
  const Vec3 local{nx * tanHalf * Aspect(screen), ny * tanHalf, 1.0f};
  const Vec3 dir = r.Rotate(local).Normalized();
  // Start where the ray crosses the near plane, as a pick ray does.
  return {o.position() + r.Rotate(local * nearClip), dir};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, const Screen& screen) const {
  const SceneObject& o = object();
  const Vec3 local = o.rotation().Inverse().Rotate(world - o.position());
  const float tanHalf = std::tan(fieldOfView * std::numbers::pi_v<float> / 360.0f);
  // A point level with the eye has no projection and would divide by nearly zero. Callers should
  // look at z before using x and y: they are placeholders here, and mirrored when z is negative.
  if (std::fabs(local.z) < 1e-6f) return {0, 0, local.z};
  const float nx = local.x / (local.z * tanHalf * Aspect(screen));
  const float ny = local.y / (local.z * tanHalf);
  return {(nx + 1.0f) * 0.5f * float(screen.width), (1.0f - ny) * 0.5f * float(screen.height), local.z};
}

}  // namespace bd
