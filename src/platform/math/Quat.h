#pragma once

#include "platform/math/Vec3.h"

namespace bd {

/// A rotation as a unit quaternion.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quat&) const = default;

  static constexpr Quat Identity() { return {}; }
  /// Euler angles in degrees, applied z first, then x, then y.
  static Quat FromEuler(Vec3 degrees);
  static Quat AngleAxis(float degrees, Vec3 axis);
  /// Back to Euler degrees (z, then x, then y), each in [0, 360).
  Vec3 ToEuler() const;

  Quat operator*(const Quat& o) const;
  Vec3 Rotate(Vec3 v) const;
  Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat Normalized() const;

  /// Normalised linear interpolation, t clamped to 0..1, along the shorter arc.
  static Quat Nlerp(Quat a, Quat b, float t);
};

inline Vec3 operator*(const Quat& q, Vec3 v) { return q.Rotate(v); }

}  // namespace bd
