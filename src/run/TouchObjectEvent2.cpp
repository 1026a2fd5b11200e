/*
 * Casts a ray from the main camera through each current touch, in the input's order, and reports
 * the first one that lands on the target. The finger and hit data are stored before the event is
 * sent, so whatever reacts to the event can read them. An update sends at most one event. The
 * action finishes itself only when there is no main camera; otherwise it keeps polling.
 */
#include "run/TouchObjectEvent2.h"

#include "platform/input/TouchInput.h"
#include "platform/machine/Machine.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"

namespace game {

const bd::ActionClass& TouchObjectEvent2::Info() {
  static const bd::ActionClass info = bd::ActionBuilder<TouchObjectEvent2>("TouchObjectEvent2")
                                          .Param("gameObject", &TouchObjectEvent2::gameObject)
                                          .Param("pickDistance", &TouchObjectEvent2::pickDistance)
                                          .Param("fingerId", &TouchObjectEvent2::fingerId)
                                          .Param("touchBegan", &TouchObjectEvent2::touchBegan)
                                          .Param("touchMoved", &TouchObjectEvent2::touchMoved)
                                          .Param("touchStationary", &TouchObjectEvent2::touchStationary)
                                          .Param("touchEnded", &TouchObjectEvent2::touchEnded)
                                          .Param("touchCanceled", &TouchObjectEvent2::touchCanceled)
                                          .Param("storeFingerId", &TouchObjectEvent2::storeFingerId)
                                          .Param("storeHitPoint", &TouchObjectEvent2::storeHitPoint)
                                          .Param("storeHitNormal", &TouchObjectEvent2::storeHitNormal)
                                          .Build();
  return info;
}

void TouchObjectEvent2::Reset() {
  // None in fingerId means that every finger is accepted.
  gameObject = bd::OwnerOrObject::None();
  pickDistance = 100.0f;
  fingerId = bd::IntVar::None();
  touchBegan = touchMoved = touchStationary = touchEnded = touchCanceled = {};
  storeFingerId = bd::IntVar::None();
  storeHitPoint = bd::VectorVar::None();
  storeHitNormal = bd::VectorVar::None();
}

void TouchObjectEvent2::Update() {
  bd::Machine& m = machine();
  bd::Engine& engine = m.engine();
  const bd::Camera* camera = bd::Camera::Main(engine.scene());
  // Tested before the touch count, so a missing camera ends the action even while nothing touches
  // the screen.
  if (!camera) {
    m.LogActionError(*this, "No MainCamera defined!");
    Finish();
    return;
  }
  const bd::TouchInput& input = bd::TouchInput::Of(engine);
  if (input.touchCount() == 0) return;
  bd::SceneObject* target = m.Resolve(gameObject);
  // An unresolved target does not finish the action; the next update tries again.
  if (!target) return;

  for (const bd::Touch& touch : input.touches()) {
    if (!fingerId.IsNone() && fingerId.Get(m) != touch.fingerId) continue;
    const bd::Ray ray = camera->ScreenPointToRay(touch.position, engine.screen());
    bd::RaycastHit hit;
    const bool didHit =
        bd::Physics::Raycast(engine, ray, pickDistance.Get(m), bd::LayerMask(target->layer()), hit);
    // Recorded for misses too. Because the loop returns after sending, the machine's last raycast
    // is the one that belongs to the event.
    m.SetLastRaycast(didHit, hit);
    // The mask lets through everything on the target's layer, so a hit on another object there
    // still counts as a miss.
    if (!didHit || hit.object != target) continue;
    const bd::MachineEvent* event = nullptr;
    switch (touch.phase) {
      case bd::TouchPhase::Began: event = &touchBegan; break;
      case bd::TouchPhase::Moved: event = &touchMoved; break;
      case bd::TouchPhase::Stationary: event = &touchStationary; break;
      case bd::TouchPhase::Ended: event = &touchEnded; break;
      case bd::TouchPhase::Canceled: event = &touchCanceled; break;
    }
    // A phase outside the five cases leaves event null, and the touch is skipped without storing
    // anything.
    if (!event) continue;
    storeFingerId.Set(m, touch.fingerId);
    storeHitPoint.Set(m, hit.point);
    storeHitNormal.Set(m, hit.normal);
    m.SendEvent(event->name);
    // With two fingers on the target, the first Moved and the second Began, only touchMoved is
    // sent.
    return;
  }
}

}  // namespace game
