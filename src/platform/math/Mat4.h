#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace bd {

/// A 4x4 matrix, column-major (m[column][row]), for affine transforms and projections.
struct Mat4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Mat4 Identity() { return {}; }
  /// Translation * rotation * scale.
  static Mat4 Trs(Vec3 t, const Quat& r, Vec3 s);
  static Mat4 Perspective(float fovYDegrees, float aspect, float near, float far);

  Mat4 operator*(const Mat4& o) const;
  Vec3 TransformPoint(Vec3 p) const;
  Vec3 TransformVector(Vec3 v) const;
  /// Inverse of an affine matrix (last row 0 0 0 1); a singular one gives the identity.
  Mat4 AffineInverse() const;
  Vec3 Translation() const { return {m[3][0], m[3][1], m[3][2]}; }
};

}  // namespace bd
