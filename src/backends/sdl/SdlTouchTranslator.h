#pragma once

#include <SDL.h>

#include "platform/core/Screen.h"
#include "platform/input/TouchSink.h"

namespace bd {

/// Turns SDL's finger and mouse events into touch events in drawable pixels. Real fingers keep
/// their SDL ids; the left mouse button is finger 0. Each contact arrives once: mouse events that
/// SDL made up from a finger, and finger events it made up from the mouse, are dropped.
class SdlTouchTranslator {
 public:
  /// `window` is the window's size in screen coordinates (mouse events come in those), `drawable`
  /// its size in pixels; they differ on high-DPI displays. False when the event is not a touch.
  bool Translate(const SDL_Event& event, Screen window, Screen drawable, TouchSink& sink);

  /// The window lost the mouse without a button-up (focus change): the drag is cancelled.
  void CancelMouse(TouchSink& sink);

 private:
  bool mouseDown_ = false;
  Vec2 lastMouse_;
};

}  // namespace bd
