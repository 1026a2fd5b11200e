#include "props/increase.h"

#include "platform/scene/SceneObject.h"

namespace game {

const bd::ClassInfo& increase::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<increase>("increase").Field("value", &increase::value).Build();
  return info;
}

void increase::Enabled() {
  const bd::Vec3 s = object().localScale();
  // In double precision: a scale of exactly 2.85f lies just below 2.85 and still widens.
  if (double(s.x) < 2.85) object().SetLocalScale({s.x + value, s.y, s.z + value});
}

}  // namespace game
