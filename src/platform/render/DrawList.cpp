/*
 * Maps mesh and texture names to ids, measures mesh bounds and resets the per-frame lists. A
 * MeshId is used directly as an index into both the name and the radius tables.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/MeshData.h"

namespace bd {

namespace {

// Must keep the order of MeshId and use names BuildMesh() knows; an unknown one would yield an
// empty mesh of radius 0.
constexpr std::array<std::string_view, kMeshCount> kMeshNames = {"box", "sphere", "cylinder", "capsule", "plane"};

float FarthestVertex(const MeshData& data) {
  float r2 = 0;
  for (const MeshData::Vertex& v : data.vertices) {
    const float* p = v.position;
    r2 = std::max(r2, p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  }
  return std::sqrt(r2);
}

}  // namespace

bool FindMesh(std::string_view name, MeshId& out) {
  for (size_t i = 0; i < kMeshNames.size(); ++i) {
    if (kMeshNames[i] == name) {
      out = MeshId(i);
      return true;
    }
  }
  return false;
}

std::string_view MeshName(MeshId mesh) { return kMeshNames[size_t(mesh)]; }

float MeshRadius(MeshId mesh) {
  // Built once, on the first call. The box gives sqrt(0.75), about 0.866.
  static const std::array<float, kMeshCount> radii = [] {
    std::array<float, kMeshCount> r{};
    for (size_t i = 0; i < r.size(); ++i) r[i] = FarthestVertex(BuildMesh(kMeshNames[i]));
    return r;
  }();
  return radii[size_t(mesh)];
}

TextureId FindTexture(std::string_view name) {
  if (name == "stripes") return TextureId::Stripes;
  if (name == "checker") return TextureId::Checker;
  return TextureId::None;
}

// Screen, colours, matrices and fog keep their old values until overwritten.
void DrawList::Clear() {
  hasCamera = false;
  opaque.clear();
  transparent.clear();
  worldTexts.clear();
  canvas.clear();
  canvasPoints.clear();
  canvasTexts.clear();
}

}  // namespace bd
