#include "platform/ui/Image.h"

namespace bd {

const ClassInfo& Image::Info() {
  static const ClassInfo info = ClassBuilder<Image>("Image")
                                    .Field("size", &Image::size)
                                    .Field("color", &Image::color)
                                    .Field("blocksTaps", &Image::blocksTaps)
                                    .Build();
  return info;
}

}  // namespace bd
