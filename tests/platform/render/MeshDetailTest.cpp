#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "platform/render/MeshData.h"

namespace bd {
namespace {

struct Bounds {
  float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
};

Bounds BoundsOf(const MeshData& m) {
  Bounds b;
  for (const MeshData::Vertex& v : m.vertices) {
    for (int a = 0; a < 3; ++a) {
      b.low[a] = std::min(b.low[a], v.position[a]);
      b.high[a] = std::max(b.high[a], v.position[a]);
    }
  }
  return b;
}

// Each coarser level of a round mesh has fewer triangles but the same box (so the fog and the
// culling treat every level alike), unit normals, and its points on the same surface.
TEST(MeshDetailTest, CoarserRoundMeshesKeepTheirShapeWithFewerTriangles) {
  for (const std::string name : {"sphere", "cylinder", "capsule"}) {
    SCOPED_TRACE(name);
    const MeshData full = BuildMesh(name);
    EXPECT_EQ(full.indices.size(), BuildMesh(name, 24).indices.size()) << "0 is the full 24";
    const Bounds fb = BoundsOf(full);
    size_t previous = full.indices.size();
    for (int d = 1; d < kRoundDetails; ++d) {
      const MeshData m = BuildMesh(name, kRoundSegments[d]);
      EXPECT_LT(m.indices.size(), previous) << kRoundSegments[d] << " segments";
      previous = m.indices.size();
      const Bounds b = BoundsOf(m);
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(b.low[a], fb.low[a], 1e-5f);
        EXPECT_NEAR(b.high[a], fb.high[a], 1e-5f);
      }
      for (const MeshData::Vertex& v : m.vertices) {
        const float* n = v.normal;
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-4f);
        const float* p = v.position;
        if (name == "sphere") {
          EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 0.5f, 1e-5f);
        }
      }
      for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    }
  }
  // Boxes and planes have no levels.
  EXPECT_EQ(BuildMesh("box", 8).indices.size(), BuildMesh("box").indices.size());
}

// The level chosen for a radius on the screen is the coarsest whose outline stays within half a
// pixel of the circle: a tiny ball gets the fewest segments, a near one all of them.
TEST(MeshDetailTest, TheCoarsestLevelWithinHalfAPixelIsChosen) {
  auto stray = [](float radius, int segments) {
    return radius * (1.0f - std::cos(std::numbers::pi_v<float> / float(segments)));
  };
  const struct {
    float radius;
    int segments;
  } cases[] = {{0, 8}, {3, 8}, {6.5f, 8}, {7, 12}, {14, 12}, {15, 16}, {26, 16}, {27, 24}, {400, 24}};
  for (const auto& c : cases) {
    EXPECT_EQ(kRoundSegments[RoundDetail(c.radius)], c.segments) << c.radius << " pixels";
  }
  for (float r = 0; r < 300; r += 0.25f) {
    const int d = RoundDetail(r);
    if (d > 0) {
      EXPECT_LE(stray(r, kRoundSegments[d]), 0.5f) << r;
    }
    if (d + 1 < kRoundDetails) {
      EXPECT_GT(stray(r, kRoundSegments[d + 1]), 0.5f) << r << ": a coarser one would do";
    }
  }
}

}  // namespace
}  // namespace bd
