#include "platform/render/MeshData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bd {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Corners must come counter-clockwise seen from the side n points to; the quad is split along the
// diagonal from corner 0 to corner 2.
void Quad(MeshData& m, const float c[4][3], const float n[3]) {
  const auto base = uint32_t(m.vertices.size());
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    m.vertices.push_back({{c[i][0], c[i][1], c[i][2]}, {n[0], n[1], n[2]}, {uv[i][0], uv[i][1]}});
  }
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

MeshData Box() {
  MeshData m;
  const float h = 0.5f;
  // Each face: corners counter-clockwise seen from outside, then the normal.
  const float faces[6][4][3] = {
      {{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}},        // +x
      {{-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}},    // -x
      {{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}},        // +y
      {{-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}},    // -y
      {{h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}},        // +z
      {{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}},    // -z
  };
  // Same order as the faces above, since both are read with one index.
  const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int f = 0; f < 6; ++f) Quad(m, faces[f], normals[f]);
  return m;
}

MeshData Plane() {
  MeshData m;
  const float h = 0.5f;
  const float c[4][3] = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
  const float n[3] = {0, 1, 0};
  Quad(m, c, n);
  // Texture coordinates run with x and z, so a scrolling offset moves along the track.
  m.vertices[0].uv[0] = 0; m.vertices[0].uv[1] = 0;
  // Quad() gave this corner (1, 0), with u along z; here v follows z instead.
  m.vertices[1].uv[0] = 0; m.vertices[1].uv[1] = 1;
  m.vertices[2].uv[0] = 1; m.vertices[2].uv[1] = 1;
  m.vertices[3].uv[0] = 1; m.vertices[3].uv[1] = 0;
  return m;
}

/// A surface of revolution about y: `profile` gives (radius, y, normal radius, normal y) for each
/// ring from bottom to top.
struct Ring {
  float r, y, nr, ny;
};

// Needs at least two rings, as v divides by their number less one, and they must run bottom to top
// or the triangles face inwards. Each ring repeats its first position at the end, 25 vertices for
// 24 segments, so u can reach 1 at the seam instead of jumping back to 0.
void Lathe(MeshData& m, const std::vector<Ring>& rings, int segments) {
  const auto base = uint32_t(m.vertices.size());
  for (size_t i = 0; i < rings.size(); ++i) {
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * kPi * float(s) / float(segments);
      const float ca = std::cos(a), sa = std::sin(a);
      const Ring& g = rings[i];
      m.vertices.push_back({{g.r * sa, g.y, g.r * ca},
                            {g.nr * sa, g.ny, g.nr * ca},
                            {float(s) / float(segments), float(i) / float(rings.size() - 1)}});
    }
  }
  const auto row = uint32_t(segments + 1);
  for (uint32_t i = 0; i + 1 < rings.size(); ++i) {
    for (uint32_t s = 0; s < uint32_t(segments); ++s) {
      // a and b lie on the lower ring, c and d right above them. With 24 segments and base 0, the
      // first cell is 0, 1, 25, 26.
      const uint32_t a = base + i * row + s, b = a + 1, c = a + row, d = c + 1;
      for (uint32_t k : {a, b, d, a, d, c}) m.indices.push_back(k);
    }
  }
}

// The rim gets its own vertices because its normals point along y, unlike those of the side it
// meets.
void Cap(MeshData& m, float y, float ny, float radius, int segments) {
  const auto centre = uint32_t(m.vertices.size());
  m.vertices.push_back({{0, y, 0}, {0, ny, 0}, {0.5f, 0.5f}});
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * float(s) / float(segments);
    m.vertices.push_back({{radius * std::sin(a), y, radius * std::cos(a)},
                          {0, ny, 0},
                          {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
  }
  for (uint32_t s = 0; s < uint32_t(segments); ++s) {
    const uint32_t a = centre + 1 + s, b = a + 1;
    // Angles run from +z towards +x, which is counter-clockwise seen from above; a cap facing down
    // needs the reverse order.
    if (ny > 0) {
      for (uint32_t k : {centre, a, b}) m.indices.push_back(k);
    } else {
      for (uint32_t k : {centre, b, a}) m.indices.push_back(k);
    }
  }
}

// Returns steps + 1 rings, ordered bottom to top for either half, so a bottom and a top can be
// joined directly. With 8 steps the rings are 11.25 degrees apart.
std::vector<Ring> Hemisphere(float centreY, float radius, bool top, int steps) {
  std::vector<Ring> rings;
  for (int i = 0; i <= steps; ++i) {
    // From the pole up to the equator (bottom) or from the equator to the pole (top).
    const float t = float(i) / float(steps);
    const float a = top ? t * kPi / 2 : -kPi / 2 + t * kPi / 2;
    rings.push_back({radius * std::cos(a), centreY + radius * std::sin(a), std::cos(a), std::sin(a)});
  }
  return rings;
}

MeshData Sphere(int segments) {
  // A third as many steps from pole to equator as there are segments around: the quads stay
  // about square.
  MeshData m;
  const int steps = std::max(segments / 3, 2);
  std::vector<Ring> rings = Hemisphere(0, 0.5f, false, steps);
  std::vector<Ring> top = Hemisphere(0, 0.5f, true, steps);
  rings.insert(rings.end(), top.begin() + 1, top.end());
  Lathe(m, rings, segments);
  return m;
}

MeshData Cylinder(int segments) {
  MeshData m;
  Lathe(m, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, segments);
  Cap(m, 1, 1, 0.5f, segments);
  Cap(m, -1, -1, 0.5f, segments);
  return m;
}

MeshData Capsule(int segments) {
  MeshData m;
  const int steps = std::max(segments / 4, 2);
  std::vector<Ring> rings = Hemisphere(-0.5f, 0.5f, false, steps);
  std::vector<Ring> top = Hemisphere(0.5f, 0.5f, true, steps);
  rings.insert(rings.end(), top.begin(), top.end());
  Lathe(m, rings, segments);
  return m;
}

}  // namespace

MeshData BuildMesh(std::string_view name, int segments) {
  if (segments <= 0) segments = kRoundSegments[0];
  if (name == "box") return Box();
  if (name == "sphere") return Sphere(segments);
  if (name == "cylinder") return Cylinder(segments);
  if (name == "capsule") return Capsule(segments);
  if (name == "plane") return Plane();
  return {};
}

int RoundDetail(float radiusPixels) {
  // A ring of n segments inscribed in a circle of radius r strays inward by r (1 - cos(pi / n)) at
  // the middle of each chord: under half a pixel, the outline is the circle's to the pixel.
  for (int d = kRoundDetails - 1; d > 0; --d) {
    if (radiusPixels * (1.0f - std::cos(kPi / float(kRoundSegments[d]))) <= 0.5f) return d;
  }
  return 0;
}

}  // namespace bd
