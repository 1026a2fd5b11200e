#pragma once

#include <map>
#include <set>
#include <vector>

#include "platform/input/TouchSink.h"
#include "platform/scene/EngineSystem.h"
#include "platform/scene/ObjectRef.h"

namespace bd {

/// Buttons on the canvas: turns raw touches into presses and taps. Touches pushed before or
/// during a frame's input phase are handled in that phase (frame step 1), in the order they came,
/// each hit-tested in canvas units, so a tap from a window, a script or a test lands on the same
/// button for the same canvas point whatever the screen size.
class UiSystem : public EngineSystem, public TouchSink {
 public:
  void PushTouch(const TouchEvent& event) override;

  void BeginFrame(Engine& engine) override;
  /// Whether the finger's last touch came down on a button: such a touch belongs to the UI, and
  /// the world's touch actions leave it alone (a tap on the gear does not start the run).
  bool Claimed(int fingerId) const { return claimed_.count(fingerId) > 0; }
  void SceneUnloading(Scene& scene) override;

 private:
  void Handle(Engine& engine, const TouchEvent& event);

  std::vector<TouchEvent> pending_;
  /// The button each finger pressed when it came down.
  std::map<int, ObjectRef> pressed_;
  std::set<int> claimed_;
};

}  // namespace bd
