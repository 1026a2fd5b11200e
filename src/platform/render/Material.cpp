/*
 * Keeps colours and offsets in two maps by property name; reading a missing name returns the
 * default without adding an entry.
 */
#include "platform/render/Material.h"

namespace bd {

Rgba Material::GetColor(std::string_view property) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? Rgba::White() : it->second;
}

void Material::SetColor(std::string_view property, Rgba color) {
  // The map's std::less<> lets find() take the view as it is, so a std::string is built only for a
  // new name.
  auto it = colors_.find(property);
  if (it == colors_.end()) {
    colors_.emplace(std::string(property), color);
  } else {
    it->second = color;
  }
}

Vec2 Material::GetTextureOffset(std::string_view property) const {
  auto it = offsets_.find(property);
  return it == offsets_.end() ? Vec2{} : it->second;
}

void Material::SetTextureOffset(std::string_view property, Vec2 offset) {
  auto it = offsets_.find(property);
  if (it == offsets_.end()) {
    offsets_.emplace(std::string(property), offset);
  } else {
    it->second = offset;
  }
}

}  // namespace bd
