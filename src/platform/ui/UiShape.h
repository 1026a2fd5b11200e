#pragma once

#include <string_view>
#include <vector>

#include "platform/math/Vec2.h"
#include "platform/ui/UiLayout.h"

namespace bd {

/// The shapes an image or a button can take on the canvas, made of triangles in code (no image
/// files): each fills the element's rectangle, stretched to it.
///
/// | name | looks like |
/// |---|---|
/// | `rect` | the plain rectangle (the default) |
/// | `round` | a rectangle with rounded corners (radius a quarter of the shorter side) |
/// | `circle` | an ellipse touching the four sides |
/// | `capsule` | a rectangle rounded fully along its shorter side |
/// | `triangle` | pointing up |
/// | `frame` | the outline of a `round` rectangle (a border 7 % of the shorter side thick) |
/// | `diamond` | a cut gem: flat top, pointed bottom |
/// | `gear` | a cog of eight teeth with a hole |
/// | `lock` | a padlock: shackle over a body |
/// | `kick` | a boot kicking to the right |
/// | `cross` | an X of two bars |
inline constexpr std::string_view kUiShapeNames =
    "rect, round, circle, capsule, triangle, frame, diamond, gear, lock, kick or cross";

bool IsUiShape(std::string_view shape);

/// Appends the triangles (three points each, canvas units) that fill `shape` drawn in `r`.
/// False, and nothing appended, for a name that is no shape.
bool ShapeTriangles(std::string_view shape, const UiRect& r, std::vector<Vec2>& out);

}  // namespace bd
