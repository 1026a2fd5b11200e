#include "platform/math/LookRotation.h"

#include <cmath>

namespace bd {

namespace {

// Rotation matrix with columns right, up, forward to a quaternion (Shepperd's method: the
// largest diagonal term picks the branch, so no division by a small number).
Quat FromBasis(Vec3 r, Vec3 u, Vec3 f) {
  const float m00 = r.x, m10 = r.y, m20 = r.z;
  const float m01 = u.x, m11 = u.y, m21 = u.z;
  const float m02 = f.x, m12 = f.y, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

}  // namespace

Quat LookRotation(Vec3 forward, Vec3 up) {
  const Vec3 f = forward.Normalized();
  if (f == Vec3::Zero()) return Quat::Identity();
  Vec3 r = up.Cross(f).Normalized();
  if (r == Vec3::Zero()) {
    r = Vec3::Up().Cross(f).Normalized();
    if (r == Vec3::Zero()) r = Vec3::Forward().Cross(f).Normalized();
  }
  const Vec3 u = f.Cross(r);
  return FromBasis(r, u, f);
}

}  // namespace bd
