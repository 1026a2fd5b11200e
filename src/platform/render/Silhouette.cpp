#include "platform/render/Silhouette.h"

#include <array>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/render/MeshData.h"

namespace bd {

namespace {

/// A mesh edge with the one or two faces on it (object space): a face's outward normal and a
/// point of it.
struct MeshEdge {
  Vec3 a, b;
  Vec3 n1, c1, n2, c2;
  bool open = false;  // one face only (a rim)
};

Vec3 At(const MeshData& m, uint32_t i) {
  const float* p = m.vertices[i].position;
  return {p[0], p[1], p[2]};
}

/// The mesh's edges between faces of different directions: the built-in meshes repeat a vertex
/// per face (its normal differs), so vertices are matched by position.
std::vector<MeshEdge> BuildEdges(const MeshData& m) {
  using Key = std::tuple<long, long, long>;
  auto key = [](Vec3 p) {
    return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
  };
  struct Open {
    Vec3 a, b;
    std::vector<std::pair<Vec3, Vec3>> faces;  // normal, centre
  };
  std::map<std::pair<Key, Key>, Open> edges;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vec3 p[3] = {At(m, m.indices[t]), At(m, m.indices[t + 1]), At(m, m.indices[t + 2])};
    Vec3 n = (p[1] - p[0]).Cross(p[2] - p[0]);
    if (n.Length() < 1e-9f) continue;  // a sliver at a pole
    n = n.Normalized();
    // Wound outwards as the mesh says; the vertex normals settle it where a winding is mirrored.
    const float* vn = m.vertices[m.indices[t]].normal;
    if (n.Dot({vn[0], vn[1], vn[2]}) < 0) n = n * -1.0f;
    const Vec3 centre = (p[0] + p[1] + p[2]) * (1.0f / 3.0f);
    for (int e = 0; e < 3; ++e) {
      Vec3 a = p[e], b = p[(e + 1) % 3];
      Key ka = key(a), kb = key(b);
      if (kb < ka) {
        std::swap(ka, kb);
        std::swap(a, b);
      }
      Open& o = edges[{ka, kb}];
      o.a = a;
      o.b = b;
      o.faces.push_back({n, centre});
    }
  }
  std::vector<MeshEdge> out;
  for (const auto& [k, o] : edges) {
    if (o.faces.size() == 1) {
      out.push_back({o.a, o.b, o.faces[0].first, o.faces[0].second, {}, {}, true});
    } else if (o.faces.size() == 2 && o.faces[0].first.Dot(o.faces[1].first) < 0.9999f) {
      out.push_back({o.a, o.b, o.faces[0].first, o.faces[0].second, o.faces[1].first, o.faces[1].second, false});
    }
  }
  return out;
}

const std::vector<MeshEdge>& EdgesOf(MeshId mesh) {
  static const std::array<std::vector<MeshEdge>, kMeshCount> all = [] {
    std::array<std::vector<MeshEdge>, kMeshCount> e;
    for (int i = 0; i < kMeshCount; ++i) e[size_t(i)] = BuildEdges(BuildMesh(MeshName(MeshId(i))));
    return e;
  }();
  return all[size_t(mesh)];
}

}  // namespace

void AppendSilhouette(MeshId mesh, const Mat4& model, Vec3 eye, std::vector<SilhouetteEdge>& out) {
  const Mat4 inverse = model.AffineInverse();
  // Which side of a face's plane the eye is on does not change under the model's transform, so
  // it is decided in object space.
  const Vec3 local = inverse.TransformPoint(eye);
  for (const MeshEdge& e : EdgesOf(mesh)) {
    const bool front1 = (local - e.c1).Dot(e.n1) > 0;
    const bool front2 = e.open ? !front1 : (local - e.c2).Dot(e.n2) > 0;
    if (front1 == front2 || (e.open && !front1)) continue;
    const Vec3 n = front1 ? e.n1 : e.n2, c = front1 ? e.c1 : e.c2;
    const Vec3 a = model.TransformPoint(e.a), b = model.TransformPoint(e.b);
    // The normal goes to world space by the inverse transpose.
    const Vec3 wn = Vec3{inverse.m[0][0] * n.x + inverse.m[0][1] * n.y + inverse.m[0][2] * n.z,
                         inverse.m[1][0] * n.x + inverse.m[1][1] * n.y + inverse.m[1][2] * n.z,
                         inverse.m[2][0] * n.x + inverse.m[2][1] * n.y + inverse.m[2][2] * n.z}
                        .Normalized();
    Vec3 outward = (b - a).Cross(wn);
    const float len = outward.Length();
    if (len < 1e-9f) continue;
    outward = outward * (1.0f / len);
    if (outward.Dot((a + b) * 0.5f - model.TransformPoint(c)) < 0) outward = outward * -1.0f;
    out.push_back({a, b, outward, wn});
  }
}

}  // namespace bd
