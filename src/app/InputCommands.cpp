#include "app/InputCommands.h"

#include <cmath>

#include "app/Driver.h"
#include "platform/input/TouchInput.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiLayout.h"

namespace bd {

namespace {

TouchInput& Input(Driver& d) {
  TouchInput* t = TouchInput::Find(d.engine());
  if (!t) throw Driver::Failure{"this game runs without touch input"};
  return *t;
}

TouchEvent::Kind KindOf(const std::string& phase) {
  if (phase == "began") return TouchEvent::Kind::Down;
  if (phase == "moved") return TouchEvent::Kind::Move;
  if (phase == "stationary") return TouchEvent::Kind::Hold;
  if (phase == "ended") return TouchEvent::Kind::Up;
  if (phase == "cancelled" || phase == "canceled") return TouchEvent::Kind::Cancel;
  throw Driver::Failure{"PHASE must be began, moved, stationary, ended or cancelled, not \"" + phase + "\""};
}

/// Where a tap on the object lands: a canvas element's centre, else the scene object's world
/// position through the main camera; the same point a finger on the screen would touch.
Vec2 TapPoint(Driver& d, const std::string& path) {
  SceneObject& o = d.Object(path, true);
  Vec2 p;
  if (!ScreenPointOf(o, d.engine().screen(), p)) {
    if (!Camera::Main(d.engine().scene())) throw Driver::Failure{"no main camera to find \"" + path + "\" on the screen"};
    throw Driver::Failure{"\"" + path + "\" is behind the main camera"};
  }
  return p;
}

}  // namespace

void AddInputCommands(Driver& driver) {
  driver.AddCommand("touch", "touch PHASE X Y [FINGER]", 3, 4, [&driver](const Driver::Args& a) {
    TouchInput& input = Input(driver);
    const TouchEvent::Kind kind = KindOf(a[0]);
    const double x = Driver::FloatArg(a[1], "X");
    const double y = Driver::FloatArg(a[2], "Y");
    const int finger = a.size() > 3 ? Driver::IntArg(a[3], "FINGER") : 0;
    if (finger < 0) throw Driver::Failure{"FINGER must not be negative"};
    input.Feed({kind, finger, Vec2{float(x), float(y)}});
  });
  driver.AddCommand("tap", "tap OBJECT", 1, 1, [&driver](const Driver::Args& a) {
    TouchInput& input = Input(driver);
    const Vec2 p = TapPoint(driver, a[0]);
    // Down in the next frame, up in the one after, on a finger no other touch uses.
    int finger = 0;
    for (const Touch& t : input.touches()) finger = std::max(finger, t.fingerId + 1);
    while (input.claimed(finger)) ++finger;  // held on a button: not in the list, still down
    input.Feed({TouchEvent::Kind::Down, finger, p}, 0);
    input.Feed({TouchEvent::Kind::Up, finger, p}, 1);
  });
}

}  // namespace bd
