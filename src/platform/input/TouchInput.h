#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/input/TouchSink.h"
#include "platform/math/Vec2.h"
#include "platform/scene/EngineSystem.h"

namespace bd {

class Engine;
class SceneObject;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

const char* ToString(TouchPhase phase);

/// One finger on the screen in this frame. Screen pixels, origin at the top-left corner, x to
/// the right and y down (as window systems report them).
struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;  ///< movement since the last frame
  TouchPhase phase = TouchPhase::Began;
};

/// Touch input: a queue of raw finger events, fed by the window's events and by the driver's
/// `touch` and `tap` commands alike, turned into this frame's touch list at the start of every
/// frame (frame step 1).
///
/// The list keeps fingers in the order they came down. A finger is Began in the frame its Down
/// arrives, Moved in a frame with movement, Stationary in a frame without, and Ended or Canceled
/// in the frame its Up or Cancel arrives; the frame after, it is gone. A finger that comes down
/// and goes up within one frame's events is still Began for one frame and Ended in the next.
///
/// A finger the canvas UI claims (it came down on a button or a panel) leaves the list until it
/// is lifted: world picks and steering never see it, while the UI keeps getting its events.
class TouchInput : public EngineSystem, public TouchSink {
 public:
  /// The engine's touch input, or one that never has touches (for engines run without input).
  static const TouchInput& Of(Engine& engine);
  static TouchInput* Find(Engine& engine);

  void BeginFrame(Engine& engine) override;

  /// Queues an event for the frame `framesAhead` frames after the next one starts.
  void Feed(const TouchEvent& event, int framesAhead = 0);
  /// A window's event: for the next frame.
  void PushTouch(const TouchEvent& event) override { Feed(event); }
  /// Also hands every event to `listener` (the canvas UI) in the frame it takes effect, so taps
  /// from a window and from a script reach buttons the same way.
  void AddListener(TouchSink& listener) { listeners_.push_back(&listener); }

  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }

  /// Takes the finger out of the touch list until it is lifted or cancelled (the UI's own).
  void Claim(int fingerId);
  bool claimed(int fingerId) const;

  /// Forgets every finger and queued event.
  void Clear();

 private:
  void Apply(const TouchEvent& e, std::vector<TouchEvent>& deferred);
  Touch* FindFinger(int fingerId);

  std::vector<Touch> touches_;
  std::deque<std::vector<TouchEvent>> queued_;  // [0]: the next frame
  std::vector<int> changedThisFrame_;  // fingers that came down or went up in this batch
  std::vector<TouchSink*> listeners_;
  std::vector<int> claimed_;  // fingers the UI took, until they are lifted
};

}  // namespace bd
