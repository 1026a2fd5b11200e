#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/math/Rgba.h"
#include "platform/math/Vec2.h"

namespace bd {

/// Surface properties by name: colours ("_Color") and texture offsets ("_MainTex"). Plain data;
/// the drawing backend reads it every frame.
class Material {
 public:
  /// An unset colour reads as opaque white, an unset offset as (0, 0).
  Rgba GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Rgba color);
  Vec2 GetTextureOffset(std::string_view property) const;
  void SetTextureOffset(std::string_view property, Vec2 offset);

  /// The main colour, "_Color".
  Rgba color() const { return GetColor("_Color"); }
  void SetColor(Rgba c) { SetColor("_Color", c); }

  /// A texture made in code: "" (none), "stripes" or "checker".
  std::string texture;
  Vec2 tiling{1, 1};

 private:
  std::map<std::string, Rgba, std::less<>> colors_;
  std::map<std::string, Vec2, std::less<>> offsets_;
};

}  // namespace bd
