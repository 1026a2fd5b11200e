/*
 * Pins a canvas object to the projected position of a world object, then lifts and fades it by
 * age. Enabled records the starting alpha and position and places the object; Frame advances age
 * before placing and fading, so both use the same moment. baseX_ and baseY_ hold the last known
 * anchor point without the rise.
 */
#include "score/ScreenPop.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/text/Label.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace game {

const bd::ClassInfo& ScreenPop::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<ScreenPop>("ScreenPop")
                                        .Field("target", &ScreenPop::target)
                                        .Field("targetTag", &ScreenPop::targetTag)
                                        .Field("offset", &ScreenPop::offset)
                                        .Field("rise", &ScreenPop::rise)
                                        .Field("hold", &ScreenPop::hold)
                                        .Field("fade", &ScreenPop::fade)
                                        .Field("life", &ScreenPop::life)
                                        .ReadOnly("age", &ScreenPop::age)
                                        .Build();
  return info;
}

void ScreenPop::Enabled() {
  // Recorded on the first enabling only: a later one would take the risen position as the base and
  // the faded alpha as full.
  if (!haveStart_) {
    haveStart_ = true;
    if (const auto* label = object().TryGet<bd::Label>()) startAlpha_ = label->color.a;
    if (const auto* image = object().TryGet<bd::Image>()) startAlpha_ = image->color.a;
    const bd::Vec3 p = object().position();
    baseX_ = p.x;
    baseY_ = p.y;
  }
  // Placed at once: an effect spawned by the flow is drawn in this very frame.
  Place();
}

void ScreenPop::Started() {
  if (life > 0) scene().Destroy(object(), life);
}

void ScreenPop::Frame() {
  age += time().deltaTime();
  Place();
  if (fade > 0) {
    // Before hold ends the term is negative and the clamp keeps the starting alpha. From alpha 1
    // with fade 2 and hold 0.5, age 0.75 gives 0.5 and age 1 gives 0.
    const float a = std::clamp(startAlpha_ - fade * (age - hold), 0.0f, startAlpha_);
    if (auto* label = object().TryGet<bd::Label>()) label->color.a = a;
    if (auto* image = object().TryGet<bd::Image>()) image->color.a = a;
  }
}

void ScreenPop::Place() {
  const bd::SceneObject* anchor = target.Get();
  // Searched again at each placing while target is empty, so a tagged object that appears later is
  // picked up.
  if (!anchor && !targetTag.empty()) anchor = scene().FindWithTag(targetTag);
  if (anchor) {
    if (const bd::Camera* cam = bd::Camera::Main(scene())) {
      const bd::Screen& screen = engine().screen();
      const bd::Vec3 s = cam->WorldToScreenPoint(anchor->position() + offset, screen);
      if (s.z > 0) {  // in front of the camera; behind it the effect keeps its last place
        const bd::Vec2 c = bd::CanvasMap(screen).ToCanvas({s.x, s.y});
        baseX_ = c.x;
        baseY_ = c.y;
      }
    }
  }
  const bd::Vec3 p = object().position();
  // Computed from the base, not from the current position, so the rise does not compound.
  object().SetPosition({baseX_, baseY_ + rise * age, p.z});
}

}  // namespace game
