#include "app/InputCommands.h"

#include <cmath>

#include "app/Driver.h"
#include "platform/input/TouchInput.h"
#include "platform/render/Camera.h"
#include "platform/render/ScreenProjection.h"
#include "platform/scene/Engine.h"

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

/// Where a tap on the object lands: a UI element's own point, else the scene object's world
/// position through the main camera.
Vec2 ScreenPointOf(Driver& d, const TouchInput& input, const std::string& path) {
  SceneObject& o = d.Object(path, true);
  if (auto p = input.ResolveScreenPoint(o)) return *p;
  const Camera* cam = Camera::Main(d.engine().scene());
  if (!cam) throw Driver::Failure{"no main camera to find \"" + path + "\" on the screen"};
  auto p = WorldToScreenPoint(*cam, o.position(), input.screenWidth(), input.screenHeight());
  if (!p) throw Driver::Failure{"\"" + path + "\" is behind the main camera"};
  return *p;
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
    const Vec2 p = ScreenPointOf(driver, input, a[0]);
    // Down in the next frame, up in the one after, on a finger no other touch uses.
    int finger = 0;
    for (const Touch& t : input.touches()) finger = std::max(finger, t.fingerId + 1);
    input.Feed({TouchEvent::Kind::Down, finger, p}, 0);
    input.Feed({TouchEvent::Kind::Up, finger, p}, 1);
  });
}

}  // namespace bd
