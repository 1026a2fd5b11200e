#pragma once

#include <map>
#include <vector>

#include "platform/input/TouchSink.h"
#include "platform/scene/EngineSystem.h"
#include "platform/scene/ObjectRef.h"

namespace bd {

/// Buttons on the canvas: turns raw touches into presses and taps. Touches pushed before or
/// during a frame's input phase are handled in that phase (frame step 1), in the order they came,
/// each hit-tested in canvas units, so a tap from a window, a script or a test lands on the same
/// button for the same canvas point whatever the screen size. A finger that comes down on a
/// button or a tap-blocking panel is claimed from the touch input, so the world never sees it.
class UiSystem : public EngineSystem, public TouchSink {
 public:
  void PushTouch(const TouchEvent& event) override;

  void BeginFrame(Engine& engine) override;
  void SceneUnloading(Scene& scene) override;

 private:
  void Handle(Engine& engine, const TouchEvent& event);

  std::vector<TouchEvent> pending_;
  /// The button each finger pressed when it came down.
  std::map<int, ObjectRef> pressed_;
};

}  // namespace bd
