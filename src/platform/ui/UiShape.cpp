#include "platform/ui/UiShape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace bd {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kArcSteps = 8;  // per quarter turn

/// Builds triangles in the shape's own space: x and y from -1 to 1 across the rectangle.
class Tess {
 public:
  Tess(const UiRect& r, std::vector<Vec2>& out) : r_(r), out_(out) {}

  Vec2 Map(Vec2 u) const { return {r_.centre.x + u.x * r_.half.x, r_.centre.y + u.y * r_.half.y}; }
  void Tri(Vec2 a, Vec2 b, Vec2 c) {
    out_.push_back(Map(a));
    out_.push_back(Map(b));
    out_.push_back(Map(c));
  }
  void Quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  void Box(float x0, float y0, float x1, float y1) { Quad({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}); }
  /// A convex polygon, as a fan from its first point.
  void Convex(const std::vector<Vec2>& p) {
    for (size_t i = 1; i + 1 < p.size(); ++i) Tri(p[0], p[i], p[i + 1]);
  }
  /// A slice of an elliptic ring about c, radii in shape units, angles in radians.
  void Ring(Vec2 c, float r0, float r1, float a0, float a1, int steps) {
    for (int i = 0; i < steps; ++i) {
      const float t0 = a0 + (a1 - a0) * float(i) / float(steps), t1 = a0 + (a1 - a0) * float(i + 1) / float(steps);
      const Vec2 d0{std::cos(t0), std::sin(t0)}, d1{std::cos(t1), std::sin(t1)};
      Quad(c + d0 * r0, c + d0 * r1, c + d1 * r1, c + d1 * r0);
    }
  }
  void Disc(Vec2 c, float rx, float ry, float a0, float a1, int steps) {
    for (int i = 0; i < steps; ++i) {
      const float t0 = a0 + (a1 - a0) * float(i) / float(steps), t1 = a0 + (a1 - a0) * float(i + 1) / float(steps);
      Tri(c, {c.x + std::cos(t0) * rx, c.y + std::sin(t0) * ry}, {c.x + std::cos(t1) * rx, c.y + std::sin(t1) * ry});
    }
  }
  /// The outline of a rectangle with corners of radius `radius` (canvas units), inset by
  /// `inset`, in shape units, counter-clockwise from the top-right corner.
  std::vector<Vec2> RoundOutline(float radius, float inset) const {
    std::vector<Vec2> p;
    const float hx = std::max(r_.half.x - inset, 0.0f), hy = std::max(r_.half.y - inset, 0.0f);
    const float rad = std::clamp(radius - inset, 0.0f, std::min(hx, hy));
    const std::array<Vec2, 4> corners{Vec2{hx - rad, hy - rad}, Vec2{-(hx - rad), hy - rad},
                                      Vec2{-(hx - rad), -(hy - rad)}, Vec2{hx - rad, -(hy - rad)}};
    for (int c = 0; c < 4; ++c) {
      for (int i = 0; i <= kArcSteps; ++i) {
        const float t = (float(c) + float(i) / kArcSteps) * kPi * 0.5f;
        const Vec2 q = corners[size_t(c)] + Vec2{std::cos(t), std::sin(t)} * rad;
        p.push_back({q.x / std::max(r_.half.x, 1e-6f), q.y / std::max(r_.half.y, 1e-6f)});
      }
    }
    return p;
  }

  float shorter() const { return std::min(r_.half.x, r_.half.y) * 2; }

 private:
  UiRect r_;
  std::vector<Vec2>& out_;
};

void Gear(Tess& t) {
  constexpr int kTeeth = 8;
  t.Ring({0, 0}, 0.34f, 0.74f, 0, 2 * kPi, 48);
  for (int k = 0; k < kTeeth; ++k) {
    const float a = 2 * kPi * float(k) / kTeeth;
    auto at = [&](float r, float da) { return Vec2{std::cos(a + da) * r, std::sin(a + da) * r}; };
    t.Quad(at(0.7f, -0.24f), at(1.0f, -0.15f), at(1.0f, 0.15f), at(0.7f, 0.24f));
  }
}

void Lock(Tess& t) {
  // Body: a slightly rounded block in the lower part; shackle: an arch above it.
  t.Box(-0.8f, -1.0f, 0.8f, 0.12f);
  t.Ring({0, 0.4f}, 0.34f, 0.58f, 0, kPi, 16);
  t.Box(-0.58f, 0.1f, -0.34f, 0.4f);
  t.Box(0.34f, 0.1f, 0.58f, 0.4f);
}

void Kick(Tess& t) {
  // A boot swinging to the right: the leg leans forward, the foot ends in a round toe, a cuff
  // at the top.
  t.Quad({-0.72f, -0.3f}, {-0.08f, -0.3f}, {0.2f, 0.8f}, {-0.44f, 0.8f});
  t.Quad({-0.5f, 0.76f}, {0.24f, 0.76f}, {0.3f, 1.0f}, {-0.46f, 1.0f});
  t.Box(-0.72f, -0.95f, 0.4f, -0.3f);
  t.Disc({0.4f, -0.625f}, 0.6f, 0.325f, -kPi * 0.5f, kPi * 0.5f, 14);
  t.Disc({-0.72f, -0.625f}, 0.12f, 0.325f, kPi * 0.5f, kPi * 1.5f, 8);
}

void Cross(Tess& t) {
  const float w = 0.2f;
  t.Quad({-1 + w, -1}, {1, 1 - w}, {1 - w, 1}, {-1, -1 + w});
  t.Quad({1 - w, -1}, {1, -1 + w}, {-1 + w, 1}, {-1, 1 - w});
}

}  // namespace

bool IsUiShape(std::string_view shape) {
  static constexpr std::array<std::string_view, 11> kNames{"rect",  "round",   "circle", "capsule", "triangle", "frame",
                                                          "diamond", "gear", "lock",   "kick",    "cross"};
  return std::find(kNames.begin(), kNames.end(), shape) != kNames.end();
}

bool ShapeTriangles(std::string_view shape, const UiRect& r, std::vector<Vec2>& out) {
  if (!IsUiShape(shape)) return false;
  Tess t(r, out);
  if (shape == "rect") {
    t.Box(-1, -1, 1, 1);
  } else if (shape == "round") {
    t.Convex(t.RoundOutline(t.shorter() * 0.25f, 0));
  } else if (shape == "capsule") {
    t.Convex(t.RoundOutline(t.shorter() * 0.5f, 0));
  } else if (shape == "circle") {
    t.Disc({0, 0}, 1, 1, 0, 2 * kPi, 40);
  } else if (shape == "triangle") {
    t.Tri({-1, -1}, {1, -1}, {0, 1});
  } else if (shape == "frame") {
    const float radius = t.shorter() * 0.25f, thick = t.shorter() * 0.07f;
    const std::vector<Vec2> outer = t.RoundOutline(radius, 0), inner = t.RoundOutline(radius, thick);
    for (size_t i = 0; i < outer.size(); ++i) {
      const size_t j = (i + 1) % outer.size();
      t.Quad(inner[i], outer[i], outer[j], inner[j]);
    }
  } else if (shape == "diamond") {
    t.Convex({{0, -1}, {1, 0.38f}, {0.58f, 0.92f}, {-0.58f, 0.92f}, {-1, 0.38f}});
  } else if (shape == "gear") {
    Gear(t);
  } else if (shape == "lock") {
    Lock(t);
  } else if (shape == "kick") {
    Kick(t);
  } else if (shape == "cross") {
    Cross(t);
  }
  return true;
}

}  // namespace bd
