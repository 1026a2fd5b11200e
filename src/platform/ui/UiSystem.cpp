#include "platform/ui/UiSystem.h"

#include "platform/input/TouchInput.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiLayout.h"

namespace bd {

void UiSystem::PushTouch(const TouchEvent& event) { pending_.push_back(event); }

void UiSystem::BeginFrame(Engine& engine) {
  std::vector<TouchEvent> events;
  events.swap(pending_);
  for (const TouchEvent& e : events) Handle(engine, e);
}

void UiSystem::SceneUnloading(Scene&) {
  pending_.clear();
  pressed_.clear();
}

void UiSystem::Handle(Engine& engine, const TouchEvent& e) {
  const Vec2 point = CanvasMap(engine.screen()).ToCanvas(e.position);
  if (e.kind == TouchEvent::Kind::Down) {
    const UiHit hit = UiHitAt(engine.scene(), point);
    if (hit.onUi) {
      // A finger that comes down on a button or a panel is the UI's: it starts nothing in the
      // world and steers nothing.
      if (TouchInput* input = TouchInput::Find(engine)) input->Claim(e.fingerId);
    }
    if (Button* under = hit.button) {
      under->SetPressed(true);
      pressed_[e.fingerId] = ObjectRef(&under->object());
    }
    return;
  }
  // A steering finger that came down off every button costs no hit test while it drags.
  auto it = pressed_.find(e.fingerId);
  if (it == pressed_.end()) return;
  Button* under = UiHitTest(engine.scene(), point);
  SceneObject* o = it->second.Get();
  Button* pressed = o ? o->TryGet<Button>() : nullptr;
  if (!pressed) {
    pressed_.erase(it);
    return;
  }
  const bool over = under == pressed;
  if (e.kind == TouchEvent::Kind::Move) {
    pressed->SetPressed(over);
    return;
  }
  pressed->SetPressed(false);
  pressed_.erase(it);
  if (e.kind == TouchEvent::Kind::Up && over) Scene::Guard(*pressed, "Tap", [&] { pressed->Tap(); });
}

}  // namespace bd
