#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Rgba.h"
#include "platform/math/Smoothing.h"

namespace bd {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(RgbaTest, ToBytesClampsScalesAndRoundsHalvesToEven) {
  struct Case {
    float in;
    uint8_t out;
  };
  const Case cases[] = {{-0.5f, 0}, {0, 0}, {1, 255}, {2, 255}, {0.5f, 128},  // 127.5 -> 128 (even)
                        {0.3f, 76} /* 76.5 */, {57 / 255.0f, 57}, {0.7f * 0.2f + 0.3f, 112}};
  for (const Case& c : cases) EXPECT_EQ((Rgba{c.in, 0, 0, 0}.ToBytes().r), c.out) << c.in;
  // 1.5 and 2.5 both round to 2: halves go to even, not away from zero.
  const Rgba8 halves = Rgba{1.5f / 255.0f, 2.5f / 255.0f, 0, 0}.ToBytes();
  EXPECT_EQ(halves.r, 2);
  EXPECT_EQ(halves.g, 2);
  EXPECT_EQ((Rgba{0.2f, 0.4f, 0.6f, 255}.ToBytes()), (Rgba8{51, 102, 153, 255}));
}

TEST(RgbaTest, LerpClampsItsFactor) {
  const Rgba a{0, 0.5f, 1, 1}, b{1, 1, 1, 0};
  EXPECT_EQ(Rgba::Lerp(a, b, 0.5f), (Rgba{0.5f, 0.75f, 1, 0.5f}));
  EXPECT_EQ(Rgba::Lerp(a, b, -1), a);
  EXPECT_EQ(Rgba::Lerp(a, b, 2), b);
}

TEST(QuatTest, EulerAppliesZThenXThenY) {
  // z first turns +x to +y; y then leaves +y alone. Applying y first would end at -z.
  ExpectNear(Quat::FromEuler({0, 90, 90}).Rotate({1, 0, 0}), {0, 1, 0});
  // x first (z = 0) tips +z down to -y... then y turns nothing of a vertical vector.
  ExpectNear(Quat::FromEuler({90, 90, 0}).Rotate({0, 0, 1}), {0, -1, 0});
  ExpectNear(Quat::FromEuler({0, 90, 0}).Rotate({0, 0, 1}), {1, 0, 0});
  const Vec3 e{30, 40, 50};
  ExpectNear(Quat::FromEuler(Quat::FromEuler(e).ToEuler()).Rotate({1, 2, 3}),
             Quat::FromEuler(e).Rotate({1, 2, 3}), 1e-4f);
}

TEST(QuatTest, NlerpIsNormalisedAndClamped) {
  const Quat a = Quat::Identity(), b = Quat::FromEuler({0, 90, 0});
  const Quat half = Quat::Nlerp(a, b, 0.5f);
  EXPECT_NEAR(half.x * half.x + half.y * half.y + half.z * half.z + half.w * half.w, 1.0f, 1e-6f);
  ExpectNear(half.Rotate({0, 0, 1}), Quat::FromEuler({0, 45, 0}).Rotate({0, 0, 1}));
  EXPECT_EQ(Quat::Nlerp(a, b, 3), b.Normalized());
}

TEST(Mat4Test, AffineInverseUndoesTrs) {
  const Mat4 m = Mat4::Trs({1, 2, 3}, Quat::FromEuler({10, 20, 30}), {2, 3, 4});
  ExpectNear(m.AffineInverse().TransformPoint(m.TransformPoint({5, -6, 7})), {5, -6, 7}, 1e-4f);
}

TEST(QuatTest, ProductKeepsThePlainFormulasBits) {
  auto plain = [](const Quat& a, const Quat& o) {
    return Quat{a.w * o.x + a.x * o.w + a.y * o.z - a.z * o.y, a.w * o.y - a.x * o.z + a.y * o.w + a.z * o.x,
                a.w * o.z + a.x * o.y - a.y * o.x + a.z * o.w, a.w * o.w - a.x * o.x - a.y * o.y - a.z * o.z};
  };
  std::vector<Quat> qs = {Quat::Identity(), {-0.0f, 0, -0.0f, 1}, {0, 1, 0, 0}, {0, -0.0f, 0, -1},
                          {-0.0f, -0.0f, -0.0f, -0.0f}, Quat::FromEuler({10, 20, 30}), {1e-30f, -1e-30f, 0, 1}};
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> any(-1, 1);
  for (int i = 0; i < 100; ++i) qs.push_back(Quat(any(rng), any(rng), any(rng), any(rng)).Normalized());
  for (const Quat& a : qs) {
    for (const Quat& b : qs) {
      const Quat fast = a * b, slow = plain(a, b);
      ASSERT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << a.x << " " << a.y << " " << a.z << " " << a.w;
    }
  }
}

// The plain ways of making a pose's matrix and of chaining two: every column rotated on its own,
// every entry summed from zero over k. The matrices the scene keeps must have these very bits,
// signed zeros included (an angle read back from a matrix turns on the sign of a zero).
Mat4 PlainTrs(Vec3 t, const Quat& r, Vec3 s) {
  Mat4 out;
  const Vec3 cols[3] = {r.Rotate({s.x, 0, 0}), r.Rotate({0, s.y, 0}), r.Rotate({0, 0, s.z})};
  for (int c = 0; c < 3; ++c) {
    out.m[c][0] = cols[c].x, out.m[c][1] = cols[c].y, out.m[c][2] = cols[c].z, out.m[c][3] = 0;
  }
  out.m[3][0] = t.x, out.m[3][1] = t.y, out.m[3][2] = t.z, out.m[3][3] = 1;
  return out;
}

Mat4 PlainProduct(const Mat4& a, const Mat4& b) {
  Mat4 out;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[k][r] * b.m[c][k];
      out.m[c][r] = sum;
    }
  }
  return out;
}

void ExpectSameBits(const Mat4& a, const Mat4& b, int pose) {
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "pose " << pose;
}

TEST(Mat4Test, TrsAndProductsKeepThePlainFormulasBits) {
  struct Pose {
    Vec3 t;
    Quat r;
    Vec3 s;
  };
  std::vector<Pose> poses = {
      {{0, 0, 0}, Quat::Identity(), {1, 1, 1}},
      {{-0.0f, 0.25f, -3}, {-0.0f, 0, -0.0f, 1}, {1, -1, 1}},      // negative zeros
      {{1, 2, 3}, {0, 1, 0, 0}, {0.25f, 0.25f, 0.25f}},             // half a turn about y
      {{0, 0.5f, 0}, {0, -0.0f, 0, -1}, {0, 2, 0}},                  // a zero scale, w = -1
      {{5, -6, 7}, Quat::FromEuler({10, 20, 30}), {2, 3, 4}},
      {{0, 1e-30f, 0}, Quat::FromEuler({0, 180, 0}), {1e-20f, 1, 1e20f}},
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> any(-4, 4);
  for (int i = 0; i < 200; ++i) {
    poses.push_back({{any(rng), any(rng), any(rng)},
                     Quat(any(rng), any(rng), any(rng), any(rng)).Normalized(),
                     {any(rng), any(rng), any(rng)}});
  }
  for (size_t i = 0; i < poses.size(); ++i) {
    const Pose& p = poses[i];
    const Mat4 m = Mat4::Trs(p.t, p.r, p.s);
    ExpectSameBits(m, PlainTrs(p.t, p.r, p.s), int(i));
    // A chain: this pose under the one before it, and a projection over it.
    const Pose& q = poses[(i + poses.size() - 1) % poses.size()];
    const Mat4 parent = Mat4::Trs(q.t, q.r, q.s);
    ExpectSameBits(parent * m, PlainProduct(parent, m), int(i));
    const Mat4 projection = Mat4::Perspective(60, 0.5f, 0.1f, 100);
    ExpectSameBits(projection * m, PlainProduct(projection, m), int(i));
  }
  // Entries that are all zeros of either sign: a sum started from +0 ends at +0.
  Mat4 zeros;
  for (auto& column : zeros.m) {
    for (float& e : column) e = -0.0f;
  }
  ExpectSameBits(zeros * Mat4::Identity(), PlainProduct(zeros, Mat4::Identity()), -1);
  ExpectSameBits(Mat4::Trs({-1, 0, 2}, {0, 0, -0.0f, 1}, {1, 1, 1}) * zeros,
                 PlainProduct(Mat4::Trs({-1, 0, 2}, {0, 0, -0.0f, 1}, {1, 1, 1}), zeros), -2);
}

TEST(SmoothingTest, FactorDoesNotDependOnTheStepLength) {
  // Closing the gap over two half steps equals one whole step.
  const float whole = SmoothingFactor(0.1f, 30, 0.02f);
  const float half = SmoothingFactor(0.1f, 30, 0.01f);
  EXPECT_NEAR(1 - (1 - half) * (1 - half), whole, 1e-6f);
  EXPECT_EQ(SmoothingFactor(1.5f, 30, 0.02f), 1.0f) << "clamped to 0..1";
  EXPECT_EQ(SmoothingFactor(0.1f, 30, 0), 0.0f);
}

}  // namespace
}  // namespace bd
