#pragma once

#include "platform/math/Vec2.h"

namespace bd {

/// One raw change of a finger, as a window or a script reports it: a finger came down, moved,
/// held still (scripts only), was lifted or was cancelled by the system. Positions are screen
/// pixels (origin top-left, y down). The frame's touch list (phases began / moved / stationary /
/// ended / cancelled) is built from these.
struct TouchEvent {
  enum class Kind { Down, Move, Hold, Up, Cancel };
  Kind kind = Kind::Down;
  /// The platform's id for the finger; the mouse on a desktop is finger 0.
  int fingerId = 0;
  Vec2 position;
};

/// Where input sources deliver raw touch events.
class TouchSink {
 public:
  virtual ~TouchSink() = default;
  virtual void PushTouch(const TouchEvent& event) = 0;
};

}  // namespace bd
