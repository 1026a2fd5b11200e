/*
 * Feeds hand-built SDL events through SdlTouchTranslator and checks which touches reach a
 * recording sink, in what order and where. Mouse events arrive in window coordinates and finger
 * events as fractions of the surface, yet both must come out in drawable pixels. The translator
 * carries a mouse drag from one call to the next, so each test starts with a fresh one and the
 * order of its events matters.
 */
#include "backends/sdl/SdlTouchTranslator.h"

#include <gtest/gtest.h>

#include <vector>

namespace bd {
namespace {

struct Recorder : TouchSink {
  void PushTouch(const TouchEvent& e) override { events.push_back(e); }
  std::vector<TouchEvent> events;
};

// SDL_Event is a union, so only the member that belongs to the type may be filled in. For motion
// the button argument is ignored.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
  }
  return e;
}

// The default device only has to differ from SDL_MOUSE_TOUCHID, which marks fingers made up from
// the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// A high-DPI window: 540 x 960 in screen coordinates, 1080 x 1920 pixels.
const Screen kWindow{540, 960};
// Twice the window on both axes, so a position left unscaled can't pass for a scaled one.
const Screen kDrawable{1080, 1920};

// Six events give three touches: the press at (100, 200) becomes (200, 400), and the release
// reports its own place, (160, 210) as (320, 420), with no Move before it.
TEST(SdlTouchTranslatorTest, LeftMouseDragIsFingerZeroInDrawablePixels) {
  SdlTouchTranslator t;
  Recorder r;
  const SDL_Event events[] = {
      Mouse(SDL_MOUSEMOTION, 10, 10),                      // hovering: no touch
      Mouse(SDL_MOUSEBUTTONDOWN, 100, 200),
      Mouse(SDL_MOUSEMOTION, 150, 200),
      Mouse(SDL_MOUSEBUTTONDOWN, 150, 200, SDL_BUTTON_RIGHT),  // other buttons are not fingers
      Mouse(SDL_MOUSEBUTTONUP, 160, 210),
      Mouse(SDL_MOUSEMOTION, 170, 210),                    // released: hovering again
  };
  for (const SDL_Event& e : events) t.Translate(e, kWindow, kDrawable, r);
  using K = TouchEvent::Kind;
  // Fatal on a mismatch, because the loop below indexes the events.
  ASSERT_EQ(r.events.size(), 3u);
  const TouchEvent expected[] = {{K::Down, 0, {200, 400}}, {K::Move, 0, {300, 400}}, {K::Up, 0, {320, 420}}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(r.events[i].fingerId, 0);
    EXPECT_EQ(r.events[i].position, expected[i].position) << i;
  }
}

TEST(SdlTouchTranslatorTest, FingersKeepTheirIdsAndArriveOnce) {
  SdlTouchTranslator t;
  Recorder r;
  const SDL_Event events[] = {
      Finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f),
      // What SDL makes up from that finger for mouse-only code: dropped.
      Mouse(SDL_MOUSEBUTTONDOWN, 270, 240, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
      Mouse(SDL_MOUSEMOTION, 280, 240, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
      Finger(SDL_FINGERDOWN, 4, 0.1f, 0.9f),
      Finger(SDL_FINGERMOTION, 3, 0.75f, 0.25f),
      // A finger SDL made up from the mouse: dropped too.
      Finger(SDL_FINGERDOWN, 0, 0.2f, 0.2f, SDL_MOUSE_TOUCHID),
      Finger(SDL_FINGERUP, 3, 0.75f, 0.5f),
  };
  for (const SDL_Event& e : events) t.Translate(e, kWindow, kDrawable, r);
  using K = TouchEvent::Kind;
  ASSERT_EQ(r.events.size(), 4u);
  // Fractions times the drawable size: 0.5 * 1080 = 540 and 0.25 * 1920 = 480.
  const TouchEvent expected[] = {{K::Down, 3, {540, 480}},
                                 {K::Down, 4, {108, 1728}},
                                 {K::Move, 3, {810, 480}},
                                 {K::Up, 3, {810, 960}}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(r.events[i].fingerId, expected[i].fingerId) << i;
    // Compared with a tolerance because fractions such as 0.1f and 0.9f have no exact float value.
    EXPECT_NEAR(r.events[i].position.x, expected[i].position.x, 1e-3) << i;
    EXPECT_NEAR(r.events[i].position.y, expected[i].position.y, 1e-3) << i;
  }
}

TEST(SdlTouchTranslatorTest, LosingTheWindowMidDragCancelsTheMouseFinger) {
  SdlTouchTranslator t;
  Recorder r;
  t.CancelMouse(r);
  EXPECT_TRUE(r.events.empty()) << "no drag, nothing to cancel";
  t.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 50, 50), kWindow, kDrawable, r);
  t.CancelMouse(r);
  // The button is still down as far as SDL knows, but the cancel ended the drag, so neither this
  // move nor the release may reach the sink.
  t.Translate(Mouse(SDL_MOUSEMOTION, 60, 50), kWindow, kDrawable, r);
  t.Translate(Mouse(SDL_MOUSEBUTTONUP, 60, 50), kWindow, kDrawable, r);
  ASSERT_EQ(r.events.size(), 2u);
  EXPECT_EQ(r.events[1].kind, TouchEvent::Kind::Cancel);
  // CancelMouse is given no position or sizes, so the place comes from the last mouse event
  // translated: 50 * 2 = 100.
  EXPECT_EQ(r.events[1].position, (Vec2{100, 100}));
}

}  // namespace
}  // namespace bd
