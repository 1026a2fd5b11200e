/*
 * Describes the label's fields to the class system under the names given here; the description is
 * built on the first call and that same object is returned by every later one.
 */
#include "platform/text/Label.h"

namespace bd {

const ClassInfo& Label::Info() {
  static const ClassInfo info = ClassBuilder<Label>("Label")
                                    .Field("text", &Label::text)
                                    .Field("color", &Label::color)
                                    .Field("faceColor", &Label::faceColor)
                                    .Field("outlineColor", &Label::outlineColor)
                                    .Field("size", &Label::size)
                                    .Field("align", &Label::align)
                                    .Field("world", &Label::world)
                                    .Build();
  return info;
}

}  // namespace bd
