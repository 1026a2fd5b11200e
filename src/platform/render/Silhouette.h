#pragma once

#include <vector>

#include "platform/math/Mat4.h"
#include "platform/math/Vec3.h"
#include "platform/render/DrawList.h"

namespace bd {

/// One edge of an object's outline as the eye sees it, in world space: from `a` to `b`, on the
/// face that looks at the eye (whose world normal is `normal`); `outward` points away from that
/// face, in its plane and across the edge. Drawing a soft fringe there smooths the outline's
/// stair-steps without touching the rest of the picture.
struct SilhouetteEdge {
  Vec3 a, b;
  Vec3 outward;
  Vec3 normal;
};

/// Appends the outline of `mesh` drawn with `model` seen from `eye`: each mesh edge between a
/// face turned towards the eye and one turned away (or, on an open mesh such as the plane, a rim
/// edge of a face turned towards it). Edges inside a flat face are never part of it.
void AppendSilhouette(MeshId mesh, const Mat4& model, Vec3 eye, std::vector<SilhouetteEdge>& out);

}  // namespace bd
