// The outline an eye sees of the built-in meshes: the edges the fringe softens.
#include "platform/render/Silhouette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/math/Quat.h"

namespace bd {
namespace {

TEST(SilhouetteTest, TheOutlineIsTheEdgesBetweenFacesTurnedToAndFromTheEye) {
  struct Case {
    const char* what;
    MeshId mesh;
    Vec3 eye;
    Vec3 scale;
    size_t edges;
  };
  const Case cases[] = {
      {"a box seen square on: its front face's rim", MeshId::Box, {0, 0, -5}, {1, 1, 1}, 4},
      {"a box seen along an edge: two faces, six outline edges", MeshId::Box, {5, 0, -5}, {1, 1, 1}, 6},
      {"a box seen from a corner: three faces, a hexagon", MeshId::Box, {5, 5, -5}, {1, 1, 1}, 6},
      {"a stretched box outlines the same way", MeshId::Box, {5, 5, -5}, {6, 1, 20}, 6},
      {"a mirrored box too", MeshId::Box, {5, 5, -5}, {-1, 1, 1}, 6},
      {"the plane from above: its rim", MeshId::Plane, {0, 5, 0}, {1, 1, 1}, 4},
      {"the plane from below: nothing (it is one-sided)", MeshId::Plane, {0, -5, 0}, {1, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    std::vector<SilhouetteEdge> out;
    AppendSilhouette(c.mesh, Mat4::Trs({}, Quat::Identity(), c.scale), c.eye, out);
    EXPECT_EQ(out.size(), c.edges) << c.what;
  }
}

TEST(SilhouetteTest, EachEdgeKnowsItsFaceAndPointsAwayFromIt) {
  // A box at x = 10 seen square on from -z: the outline is its front face's rim, the face's normal
  // is -z, and each outward direction leads off the face (away from its centre).
  const Vec3 centre{10, 0, 0};
  std::vector<SilhouetteEdge> out;
  AppendSilhouette(MeshId::Box, Mat4::Trs(centre, Quat::Identity(), {2, 2, 2}), {10, 0, -10}, out);
  ASSERT_EQ(out.size(), 4u);
  for (const SilhouetteEdge& e : out) {
    EXPECT_NEAR(e.normal.z, -1, 1e-5f);
    EXPECT_NEAR(e.a.z, -1, 1e-5f);
    EXPECT_NEAR(e.b.z, -1, 1e-5f);
    const Vec3 mid = (e.a + e.b) * 0.5f;
    EXPECT_GT(e.outward.Dot(mid - Vec3{centre.x, centre.y, -1}), 0);
    EXPECT_NEAR(e.outward.z, 0, 1e-5f);
  }
}

TEST(SilhouetteTest, RoundMeshesOutlineTheirRimNotEveryFacet) {
  // A sphere seen from afar is outlined by a loop about as long as its circumference (1 across):
  // the facets' edges inside the outline are left alone.
  std::vector<SilhouetteEdge> out;
  AppendSilhouette(MeshId::Sphere, Mat4(), {0, 0, -100}, out);
  ASSERT_FALSE(out.empty());
  float length = 0;
  for (const SilhouetteEdge& e : out) length += Vec3::Distance(e.a, e.b);
  EXPECT_NEAR(length, 3.14159f, 0.35f);
}

}  // namespace
}  // namespace bd
