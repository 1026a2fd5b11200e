#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Screen.h"
#include "platform/math/Mat4.h"
#include "platform/math/Rgba.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace bd {

class SceneObject;

/// The built-in meshes a renderer can name (MeshData.h builds them).
enum class MeshId : uint8_t { Box, Sphere, Cylinder, Capsule, Plane };
inline constexpr int kMeshCount = 5;

/// The mesh called `name`; false for a name that is none of them.
bool FindMesh(std::string_view name, MeshId& out);
std::string_view MeshName(MeshId mesh);
/// Distance of the mesh's farthest vertex from its origin (the bounding sphere culling uses).
float MeshRadius(MeshId mesh);

/// The textures made in code: "stripes" (bands across u) and "checker" (8 x 8 squares).
enum class TextureId : uint8_t { None, Stripes, Checker };
/// None for "" and for any name that is no texture.
TextureId FindTexture(std::string_view name);

/// One mesh drawn in the world.
struct MeshDraw {
  const SceneObject* object = nullptr;  ///< whose renderer it is
  MeshId mesh = MeshId::Box;
  TextureId texture = TextureId::None;
  Rgba color;
  Vec2 tiling{1, 1}, offset;  ///< texture coordinates are uv * tiling + offset
  Mat4 model;
  float distance = 0;  ///< of the object's origin from the eye
};

/// One label: `text` laid out `size` units high, aligned "left", "center" or "right" at x = 0 and
/// centred on y = 0 of `place`, which maps label units to world (or canvas) units.
struct TextDraw {
  const SceneObject* object = nullptr;
  std::string text;
  float size = 0;
  std::string align;
  Rgba face, outline;  ///< already tinted by the label's colour
  Mat4 place;
};

/// One canvas element, in drawing order: triangles of one colour (points [first, first + count)
/// of DrawList::canvasPoints, three per triangle) or, when `text` is not negative, the label
/// DrawList::canvasTexts[text].
struct CanvasDraw {
  const SceneObject* object = nullptr;
  Rgba color;
  uint32_t first = 0, count = 0;
  int text = -1;
};

/// Everything one frame draws, in the order it is drawn, worked out from the scene without any
/// device: the world as the main camera sees it (culled and sorted), then world labels, then the
/// canvas. A drawing backend turns it into calls; it holds no state of its own between frames
/// beyond the buffers it reuses. Pointers to objects are valid until the scene next changes.
struct DrawList {
  Screen screen;
  Rgba clearColor{0, 0, 0, 1};

  /// Without a main camera only the canvas is drawn.
  bool hasCamera = false;
  Mat4 viewProj;
  Vec3 eye;
  Vec3 toLight;  ///< the one directional light, towards it, normalised
  bool fog = false;
  Rgba fogColor;
  float fogStart = 0, fogEnd = 0;
  std::vector<MeshDraw> opaque;       ///< near to far, depth written
  std::vector<MeshDraw> transparent;  ///< colour alpha below 1: far to near, blended
  std::vector<TextDraw> worldTexts;   ///< after the meshes, depth-tested, in scene order

  /// Canvas units to clip space: the canvas scaled to fit the screen and centred.
  Mat4 canvasProjection;
  std::vector<CanvasDraw> canvas;  ///< in scene order: later ones over earlier ones
  std::vector<Vec2> canvasPoints;
  std::vector<TextDraw> canvasTexts;

  /// Empties the lists, keeping their storage for the next frame.
  void Clear();
};

}  // namespace bd
