/*
 * Publishes the drawing fields by name and builds the material from them once, on first need. The
 * material may be shared with other objects, so the writable accessor swaps in a private copy
 * first.
 */
#include "platform/render/Renderer.h"

namespace bd {

const ClassInfo& Renderer::Info() {
  static const ClassInfo info = ClassBuilder<Renderer>("Renderer")
                                    .Field("mesh", &Renderer::mesh)
                                    .Field("color", &Renderer::color)
                                    .Field("texture", &Renderer::texture)
                                    .Field("tiling", &Renderer::tiling)
                                    .Build();
  return info;
}

void Renderer::Created() { MakeMaterial(); }

void Renderer::MakeMaterial() const {
  if (material_) return;
  material_ = std::make_shared<Material>();
  // Later changes to these fields do not reach a material that already exists.
  material_->SetColor("_Color", color);
  material_->texture = texture;
  material_->tiling = tiling;
}

const Material& Renderer::sharedMaterial() const {
  MakeMaterial();
  return *material_;
}

Material& Renderer::material() {
  MakeMaterial();
  if (!ownMaterial_) {
    material_ = std::make_shared<Material>(*material_);
    ownMaterial_ = true;
  }
  return *material_;
}

}  // namespace bd
