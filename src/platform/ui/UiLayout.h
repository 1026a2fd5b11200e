#pragma once

#include <functional>

#include "platform/core/Screen.h"
#include "platform/scene/DrawOrder.h"
#include "platform/math/Vec2.h"

namespace bd {

class Button;
class Scene;
class SceneObject;

/// An axis-aligned rectangle in canvas units.
struct UiRect {
  Vec2 centre;
  Vec2 half;

  bool Contains(Vec2 p) const;
};

/// The canvas rectangle of a UI element of `size` on `object`: centred on the object's world x, y,
/// scaled by its scale. UI ignores rotation.
UiRect UiRectOf(const SceneObject& object, Vec2 size);

/// What lies under a canvas point: the button a tap there reaches (the topmost live,
/// interactable button whose target area holds the point, unless a tap-blocking image lies above
/// it; images inside a button are part of it and never block it), and whether the point is on the
/// UI at all (such a button or a tap-blocking image), so that the touch is not the world's.
struct UiHit {
  Button* button = nullptr;
  bool onUi = false;
};
UiHit UiHitAt(const Scene& scene, Vec2 canvasPoint);

/// The button of UiHitAt; nullptr when none.
Button* UiHitTest(const Scene& scene, Vec2 canvasPoint);

/// Whether the object is drawn on the canvas (an image, button, slider or screen label).
bool IsScreenUi(const SceneObject& object);

/// Where a tap on the object lands, in screen pixels: a canvas element's centre, or a world
/// object's position seen through the main camera. False when there is nothing to aim at (a
/// world object with no main camera, or one behind it).
bool ScreenPointOf(const SceneObject& object, const Screen& screen, Vec2& point);

}  // namespace bd
