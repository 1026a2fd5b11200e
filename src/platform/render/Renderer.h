#pragma once

#include <memory>
#include <string>

#include "platform/math/Rgba.h"
#include "platform/math/Vec2.h"
#include "platform/render/Material.h"
#include "platform/scene/ClassBuilder.h"

namespace bd {

/// Draws its object's mesh with a material. Disabling the component hides the object (its
/// children keep their own renderers). Objects copied from one template share the template's
/// material until one of them asks for material(), which gives that object its own copy.
class Renderer : public Component {
  BD_COMPONENT(Renderer)

 public:
  void Created() override;

  /// This object's own material; made from the shared one on first access.
  Material& material();
  /// The material as it is shared (or owned, once material() was asked for).
  const Material& sharedMaterial() const;
  bool hasOwnMaterial() const { return ownMaterial_; }

  /// box, sphere, cylinder, capsule or plane (each one unit across, centred on the object).
  std::string mesh = "box";
  /// Initial "_Color", texture and tiling, as the scene sets them.
  Rgba color = Rgba::White();
  std::string texture;
  Vec2 tiling{1, 1};

 private:
  /// Made from the fields on first need: at creation, or when asked for before the object was
  /// ever active.
  void MakeMaterial() const;

  mutable std::shared_ptr<Material> material_;
  bool ownMaterial_ = false;
};

}  // namespace bd
