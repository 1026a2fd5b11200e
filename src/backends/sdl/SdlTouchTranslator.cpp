/*
 * Scales each finger or left-button event to drawable pixels and pushes it to the sink. Fingers
 * pass straight through, while the mouse runs through a pressed flag and a last position that
 * Translate and CancelMouse share. That state keeps mouse contacts paired: a Down is followed by
 * Moves, then one Up or Cancel.
 */
#include "backends/sdl/SdlTouchTranslator.h"

namespace bd {

namespace {

// Scales each axis separately: x = 100 in a 540-wide window with a 1080-wide drawable gives 200. A
// zero window size falls back to factor 1, avoiding a division by zero.
Vec2 MousePixels(int x, int y, Screen window, Screen drawable) {
  const float sx = window.width > 0 ? float(drawable.width) / float(window.width) : 1.0f;
  const float sy = window.height > 0 ? float(drawable.height) / float(window.height) : 1.0f;
  return {float(x) * sx, float(y) * sy};
}

}  // namespace

bool SdlTouchTranslator::Translate(const SDL_Event& e, Screen window, Screen drawable, TouchSink& sink) {
  switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      const TouchEvent::Kind kind = e.type == SDL_FINGERDOWN   ? TouchEvent::Kind::Down
                                    : e.type == SDL_FINGERUP ? TouchEvent::Kind::Up
                                                             : TouchEvent::Kind::Move;
      // SDL normalises finger positions to 0..1, so the drawable size alone scales them.
      sink.PushTouch({kind, int(e.tfinger.fingerId),
                      {e.tfinger.x * float(drawable.width), e.tfinger.y * float(drawable.height)}});
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (down == mouseDown_) return false;  // a repeated press or a release we never saw pressed
      mouseDown_ = down;
      lastMouse_ = MousePixels(e.button.x, e.button.y, window, drawable);
      sink.PushTouch({down ? TouchEvent::Kind::Down : TouchEvent::Kind::Up, 0, lastMouse_});
      return true;
    }
    case SDL_MOUSEMOTION: {
      // Motion without the button held is hovering, not a touch.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return false;
      lastMouse_ = MousePixels(e.motion.x, e.motion.y, window, drawable);
      sink.PushTouch({TouchEvent::Kind::Move, 0, lastMouse_});
      return true;
    }
    default:
      return false;
  }
}

void SdlTouchTranslator::CancelMouse(TouchSink& sink) {
  if (!mouseDown_) return;
  // With the flag cleared, a late button-up is dropped by Translate, so no Up follows the Cancel.
  mouseDown_ = false;
  sink.PushTouch({TouchEvent::Kind::Cancel, 0, lastMouse_});
}

}  // namespace bd
