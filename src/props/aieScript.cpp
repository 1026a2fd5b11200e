/*
 * Times the effect out through its parent and grows it frame by frame until then.
 */
#include "props/aieScript.h"

#include "platform/scene/Scene.h"

namespace game {

namespace {
constexpr double kLifeSeconds = 1;
constexpr bd::Vec3 kStartScale{1.05f, 1.05f, 1};
constexpr bd::Vec3 kGrowthPerFrame{0.002f, 0.002f, 0};
}  // namespace

const bd::ClassInfo& aieScript::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<aieScript>("aieScript").Build();
  return info;
}

void aieScript::Enabled() {
  bd::SceneObject* container = object().parent();
  // Throws before `growing` is set, so after a failed first enabling Frame leaves the scale alone.
  if (!container) throw bd::PlatformError::MissingReference("parent of " + object().name());
  scene().Destroy(*container, kLifeSeconds);
  object().SetLocalScale(kStartScale);
  growing = true;
}

void aieScript::Frame() {
  // Sixty frames take x from 1.05 to 1.17.
  if (growing) object().SetLocalScale(object().localScale() + kGrowthPerFrame);
}

}  // namespace game
