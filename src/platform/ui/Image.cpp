/*
 * Describes the image's fields by name and, on creation, makes sure its shape is one the canvas
 * can draw.
 */
#include "platform/ui/Image.h"

#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiShape.h"

namespace bd {

const ClassInfo& Image::Info() {
  static const ClassInfo info = ClassBuilder<Image>("Image")
                                    .Field("size", &Image::size)
                                    .Field("color", &Image::color)
                                    .Field("blocksTaps", &Image::blocksTaps)
                                    .Field("shape", &Image::shape)
                                    .Build();
  return info;
}

void Image::Created() {
  if (IsUiShape(shape)) return;
  Log::Write("Image on " + object().Path() + ": no shape \"" + shape + "\" (" + std::string(kUiShapeNames) +
             "); drawn as a rectangle");
  // Replacing the field itself means the draw code, which reads it again for each draw list, finds
  // a known name.
  shape = "rect";
}

}  // namespace bd
