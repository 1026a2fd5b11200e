/*
 * Answers what a canvas point hits and where an object appears on the screen. UiHitAt walks the
 * scene in drawing order, testing the rectangles from UiRectOf and letting later elements override
 * earlier ones. ScreenPointOf goes from object to pixels, through the canvas map for screen UI and
 * through the main camera for the rest.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace bd {

bool UiRect::Contains(Vec2 p) const {
  return std::fabs(p.x - centre.x) <= half.x && std::fabs(p.y - centre.y) <= half.y;
}

UiRect UiRectOf(const SceneObject& object, Vec2 size) {
  const Vec3 p = object.position();
  const Vec3 s = object.lossyScale();
  // A mirrored object has a negative scale; without fabs its half size would be negative and
  // Contains could never succeed.
  return {{p.x, p.y}, {std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f}};
}

namespace {

// Walks up from the parent, so an object does not count as inside itself.
bool IsInside(const SceneObject& o, const SceneObject& ancestor) {
  for (const SceneObject* p = o.parent(); p; p = p->parent()) {
    if (p == &ancestor) return true;
  }
  return false;
}

}  // namespace

UiHit UiHitAt(const Scene& scene, Vec2 canvasPoint) {
  // The last element in drawing order that takes the tap is the one on top.
  UiHit hit;
  ForEachInDrawOrder(scene, [&](SceneObject& o) {
    if (const Image* image = o.TryGet<Image>(); image && image->IsLive() && image->blocksTaps &&
                                                  UiRectOf(o, image->size).Contains(canvasPoint)) {
      hit.onUi = true;
      // The covered button is dropped but onUi stays true, so the touch still belongs to the UI.
      if (hit.button && !IsInside(o, hit.button->object())) hit.button = nullptr;
    }
    // Tested after the image on the same object, so a button's own background cannot block it. A
    // button that is not interactable is passed over.
    if (Button* b = o.TryGet<Button>(); b && b->IsLive() && b->interactable) {
      UiRect r = UiRectOf(o, b->size);
      // A 300 x 120 button has half sizes 150 and 60; only the second is raised, to 63.
      r.half.x = std::max(r.half.x, Button::kMinTarget * 0.5f);
      r.half.y = std::max(r.half.y, Button::kMinTarget * 0.5f);
      if (r.Contains(canvasPoint)) {
        hit.button = b;
        hit.onUi = true;
      }
    }
  });
  return hit;
}

Button* UiHitTest(const Scene& scene, Vec2 canvasPoint) { return UiHitAt(scene, canvasPoint).button; }

bool IsScreenUi(const SceneObject& object) {
  if (const Label* l = object.TryGet<Label>(); l && !l->world) return true;
  return object.TryGet<Image>() || object.TryGet<Button>() || object.TryGet<Slider>();
}

bool ScreenPointOf(const SceneObject& object, const Screen& screen, Vec2& point) {
  const Vec3 p = object.position();
  if (IsScreenUi(object)) {
    point = CanvasMap(screen).ToScreen({p.x, p.y});
    return true;
  }
  const Camera* cam = Camera::Main(object.scene());
  if (!cam) return false;
  const Vec3 s = cam->WorldToScreenPoint(p, screen);
  if (s.z <= 0) return false;
  point = {s.x, s.y};
  return true;
}

}  // namespace bd
