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
/// Empty for any other name.
MeshData BuildMesh(std::string_view name);

}  // namespace bd
