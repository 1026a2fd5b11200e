#include "platform/math/Quat.h"

#include <cmath>
#include <numbers>

#include "platform/math/Lanes.h"

namespace bd {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

float WrapDegrees(float d) {
  float r = std::fmod(d, 360.0f);
  // fmod keeps the sign of its input, so -90 becomes 270. A tiny negative such as -0.000001 rounds
  // up to exactly 360 here, which the next line brings back to 0.
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

}  // namespace

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  const Vec3 n = axis.Normalized();
  const float half = degrees * kDegToRad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

namespace {
/// AngleAxis about an axis of length 1 exactly ({1, 0, 0} and the like), which normalises to
/// itself: the same quaternion, bit for bit, without the square root and the divisions.
Quat AboutUnitAxis(float degrees, Vec3 n) {
  const float half = degrees * kDegToRad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}
}  // namespace

Quat Quat::FromEuler(Vec3 d) {
  // z is applied first, so it sits rightmost: q = qy * qx * qz.
  return AboutUnitAxis(d.y, {0, 1, 0}) * AboutUnitAxis(d.x, {1, 0, 0}) * AboutUnitAxis(d.z, {0, 0, 1});
}

Vec3 Quat::ToEuler() const {
  // Inverse of y * x * z: pitch comes from the rotated forward axis' height.
  const float sinX = 2.0f * (w * x - y * z);
  float ex, ey, ez;
  // Within about 0.8 degrees of straight up or down, yaw and roll turn about nearly the same axis.
  // Roll is set to 0 and yaw takes the whole turn; this also keeps asin from seeing a value just
  // past 1.
  if (std::fabs(sinX) >= 0.9999f) {
    ex = std::copysign(90.0f, sinX);
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
    ez = 0;
  } else {
    ex = std::asin(sinX) * kRadToDeg;
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
  }
  return {WrapDegrees(ex), WrapDegrees(ey), WrapDegrees(ez)};
}

Quat Quat::operator*(const Quat& o) const {
  // The Hamilton product, x, y, z and w in the four lanes:
  //   x: w * o.x + x * o.w + y * o.z - z * o.y,   y: w * o.y - x * o.z + y * o.w + z * o.x,
  //   z: w * o.z + x * o.y - y * o.x + z * o.w,   w: w * o.w - x * o.x - y * o.y - z * o.z,
  // summed left to right in each; a - b is a + (-b) to the bit, and so is a * (-b) = -(a * b).
  static_assert(sizeof(Quat) == sizeof(Lanes));
  const Lanes q = LoadLanes(&o.x);
  // o's parts in each sum's order, their signs by a product with 1 or -1 (exact).
  const Lanes p1 = BD_PICK_LANES(q, q, 3, 2, 1, 0) * Lanes{1, -1, 1, -1};
  const Lanes p2 = BD_PICK_LANES(q, q, 2, 3, 0, 1) * Lanes{1, 1, -1, -1};
  const Lanes p3 = BD_PICK_LANES(q, q, 1, 0, 3, 2) * Lanes{-1, 1, 1, -1};
  const Lanes r = w * q + x * p1 + y * p2 + z * p3;
  return {r[0], r[1], r[2], r[3]};
}

// Expands q v q⁻¹ into two cross products, which holds for a unit quaternion only.
Vec3 Quat::Rotate(Vec3 v) const {
  const Vec3 u{x, y, z};
  const Vec3 t = u.Cross(v) * 2.0f;
  return v + t * w + u.Cross(t);
}

Quat Quat::Normalized() const {
  const float len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len < 1e-8f) return Identity();
  return {x / len, y / len, z / len, w / len};
}

Quat Quat::Nlerp(Quat a, Quat b, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping b when the dot product is negative takes the shorter
  // way round.
  const float sign = dot < 0 ? -1.0f : 1.0f;
  const Quat r{a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t,
               a.z + (sign * b.z - a.z) * t, a.w + (sign * b.w - a.w) * t};
  return r.Normalized();
}

}  // namespace bd
