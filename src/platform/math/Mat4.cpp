#include "platform/math/Mat4.h"

#include <cmath>
#include <numbers>

#include "platform/math/Lanes.h"

namespace bd {

Mat4 Mat4::Trs(Vec3 t, const Quat& r, Vec3 s) {
  // The three columns are r.Rotate({s.x, 0, 0}), r.Rotate({0, s.y, 0}) and r.Rotate({0, 0, s.z}):
  // one rotation per lane, written out as Quat::Rotate does it, v + t * w + u x t with
  // t = (u x v) * 2, each lane's products and sums as that function makes them.
  const Lanes vx{s.x, 0, 0, 0}, vy{0, s.y, 0, 0}, vz{0, 0, s.z, 0};
  const Lanes cx = r.y * vz - r.z * vy, cy = r.z * vx - r.x * vz, cz = r.x * vy - r.y * vx;
  const Lanes tx = cx * 2.0f, ty = cy * 2.0f, tz = cz * 2.0f;
  const Lanes ox = vx + tx * r.w + (r.y * tz - r.z * ty);
  const Lanes oy = vy + ty * r.w + (r.z * tx - r.x * tz);
  const Lanes oz = vz + tz * r.w + (r.x * ty - r.y * tx);
  // Lane c of ox, oy, oz is column c: turned into columns, each ending in a zero.
  const Lanes zero{};
  const Lanes xy01 = BD_PICK_LANES(ox, oy, 0, 4, 1, 5), z01 = BD_PICK_LANES(oz, zero, 0, 4, 1, 5);
  const Lanes xy23 = BD_PICK_LANES(ox, oy, 2, 6, 3, 7), z23 = BD_PICK_LANES(oz, zero, 2, 6, 3, 7);
  Mat4 out;
  StoreLanes(out.m[0], BD_PICK_LANES(xy01, z01, 0, 1, 4, 5));
  StoreLanes(out.m[1], BD_PICK_LANES(xy01, z01, 2, 3, 6, 7));
  StoreLanes(out.m[2], BD_PICK_LANES(xy23, z23, 0, 1, 4, 5));
  out.m[3][0] = t.x;  out.m[3][1] = t.y;  out.m[3][2] = t.z;  out.m[3][3] = 1;
  return out;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float near, float far) {
  // Dividing by 360 halves the angle and converts it to radians at once: 90 degrees gives
  // tan(45°), so f = 1.
  const float f = 1.0f / std::tan(fovYDegrees * std::numbers::pi_v<float> / 360.0f);
  Mat4 out;
  out.m[0][0] = f / aspect;
  out.m[1][1] = f;
  // Depth lands in -1..1 after the divide by w = -z. With near 1 and far 3 the two terms are -2
  // and -3: z = -1 gives -1/1, z = -3 gives 3/3.
  out.m[2][2] = (far + near) / (near - far);
  out.m[2][3] = -1;
  out.m[3][2] = 2 * far * near / (near - far);
  // Clears the 1 left by the identity, which would otherwise be added to w.
  out.m[3][3] = 0;
  return out;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  // Column c of the product is the sum over k of column k times o's entry (c, k), started from
  // zero and added in k's order: each row's lane makes the sum a loop over k would.
  const Lanes c0 = LoadLanes(m[0]), c1 = LoadLanes(m[1]), c2 = LoadLanes(m[2]), c3 = LoadLanes(m[3]);
  const Lanes zero{};
  auto column = [&](const float* oc) { return zero + c0 * oc[0] + c1 * oc[1] + c2 * oc[2] + c3 * oc[3]; };
  Mat4 out;
  StoreLanes(out.m[0], column(o.m[0]));
  StoreLanes(out.m[1], column(o.m[1]));
  StoreLanes(out.m[2], column(o.m[2]));
  StoreLanes(out.m[3], column(o.m[3]));
  return out;
}

Vec3 Mat4::TransformPoint(Vec3 p) const {
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
          m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
          m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

Vec3 Mat4::TransformVector(Vec3 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
          m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Mat4 Mat4::AffineInverse() const {
  // Invert the 3x3 part by cofactors, then carry the translation through it.
  const float a = m[0][0], b = m[1][0], c = m[2][0];
  const float d = m[0][1], e = m[1][1], f = m[2][1];
  const float g = m[0][2], h = m[1][2], i = m[2][2];
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  if (std::fabs(det) < 1e-12f) return Identity();
  const float k = 1.0f / det;
  Mat4 out;
  out.m[0][0] = (e * i - f * h) * k; out.m[1][0] = (c * h - b * i) * k; out.m[2][0] = (b * f - c * e) * k;
  out.m[0][1] = (f * g - d * i) * k; out.m[1][1] = (a * i - c * g) * k; out.m[2][1] = (c * d - a * f) * k;
  out.m[0][2] = (d * h - e * g) * k; out.m[1][2] = (b * g - a * h) * k; out.m[2][2] = (a * e - b * d) * k;
  // From p' = A p + t follows p = A⁻¹ p' - A⁻¹ t, so the 3x3 part must be complete before the
  // translation is worked out.
  const Vec3 t = Translation();
  const Vec3 it = out.TransformVector(t);
  out.m[3][0] = -it.x; out.m[3][1] = -it.y; out.m[3][2] = -it.z;
  return out;
}

}  // namespace bd
