#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace bd {

/// A triangle mesh on the CPU: position, normal and texture coordinate per vertex. Triangles
/// wind counter-clockwise seen from outside, in the usual right-handed sense of the axes.
struct MeshData {
  struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
  };
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
};

/// The built-in shapes, centred on the origin: "box" (1 x 1 x 1), "sphere" (1 across),
/// "cylinder" and "capsule" (1 across, 2 tall along y) and "plane" (1 x 1 in x-z, facing +y).
/// Empty for any other name. The round ones have `segments` around y (0: the full 24, what
/// culling, outlines and every near object use); boxes and planes ignore it.
MeshData BuildMesh(std::string_view name, int segments = 0);

/// The levels of detail of the round meshes, segments around, finest first: a small ball or a
/// far tree crown is drawn with fewer triangles (each costs the rasteriser its setup and at
/// least a block of pixels however few it covers).
inline constexpr int kRoundSegments[] = {24, 16, 12, 8};
inline constexpr int kRoundDetails = 4;

/// The coarsest level (index into kRoundSegments) at which a round mesh `radiusPixels` in
/// radius on the screen keeps its outline within half a pixel of the finest's circle.
int RoundDetail(float radiusPixels);

}  // namespace bd
