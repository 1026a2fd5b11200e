#include "app/QueryCommands.h"

#include <ostream>
#include <string>

#include "app/Driver.h"
#include "platform/machine/Machine.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"

namespace bd {

void AddQueryCommands(Driver& driver) {
  driver.AddCommand("positions", "positions TAG", 1, 1, [&driver](const Driver::Args& a) {
    // Tag order is the order the objects were made or tagged, so a build reads front to back.
    std::string line;
    for (SceneObject* o : driver.engine().scene().FindAllWithTag(a[0])) {
      if (!line.empty()) line += "; ";
      line += FormatValue(o->position());
    }
    driver.out() << line << '\n';
  });
  driver.AddCommand("color", "color OBJECT", 1, 1, [&driver](const Driver::Args& a) {
    SceneObject& o = driver.Object(a[0], false);
    Renderer* r = o.TryGet<Renderer>();
    if (!r) throw Driver::Failure{"object \"" + a[0] + "\" has no renderer"};
    const Rgba8 c = r->sharedMaterial().color().ToBytes();
    driver.out() << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b) << ' ' << int(c.a) << '\n';
  });
  // Where an object lands on the screen through the main camera: pixels from the top left, then
  // the distance in front of the camera (negative: behind it), then "inside" or "outside".
  driver.AddCommand("screen", "screen OBJECT", 1, 1, [&driver](const Driver::Args& a) {
    SceneObject& o = driver.Object(a[0], false);
    Engine& engine = driver.engine();
    Camera* cam = Camera::Main(engine.scene());
    if (!cam) throw Driver::Failure{"the scene has no main camera"};
    const Screen& screen = engine.screen();
    const Vec3 p = cam->WorldToScreenPoint(o.position(), screen);
    const bool inside = p.z > 0 && p.x >= 0 && p.y >= 0 && p.x <= float(screen.width) && p.y <= float(screen.height);
    driver.out() << FormatValue(p) << ' ' << (inside ? "inside" : "outside") << '\n';
  });
  driver.AddCommand("enabled", "enabled OBJECT COMPONENT", 2, 2, [&driver](const Driver::Args& a) {
    SceneObject& o = driver.Object(a[0], false);
    Component* c = o.FindComponent(a[1]);
    if (!c) throw Driver::Failure{"object \"" + a[0] + "\" has no " + a[1]};
    driver.out() << (c->enabled() ? "true" : "false") << '\n';
  });
  driver.AddCommand("enable", "enable OBJECT COMPONENT true|false", 3, 3, [&driver](const Driver::Args& a) {
    SceneObject& o = driver.Object(a[0], false);
    Component* c = o.FindComponent(a[1]);
    if (!c) throw Driver::Failure{"object \"" + a[0] + "\" has no " + a[1]};
    if (a[2] != "true" && a[2] != "false")
      throw Driver::Failure{"enable takes true or false, not \"" + a[2] + "\""};
    c->SetEnabled(a[2] == "true");
  });
  // The fog colour the scene draws with now (the colour scheme sets it at level start).
  driver.AddCommand("fog", "fog", 0, 0, [&driver](const Driver::Args&) {
    const Rgba8 c = driver.engine().scene().settings().fogColor.ToBytes();
    driver.out() << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b) << ' ' << int(c.a) << '\n';
  });
  driver.AddCommand("velocity", "velocity OBJECT", 1, 1, [&driver](const Driver::Args& a) {
    SceneObject& o = driver.Object(a[0], false);
    RigidBody* body = o.TryGet<RigidBody>();
    if (!body) throw Driver::Failure{"object \"" + a[0] + "\" has no rigid body"};
    driver.out() << FormatValue(body->velocity()) << '\n';
  });
  // The last ray cast of the machine on OBJECT: "none", or the hit point and its distance.
  driver.AddCommand("lasthit", "lasthit OBJECT", 1, 1, [&driver](const Driver::Args& a) {
    SceneObject& o = driver.Object(a[0], false);
    Machine* m = o.TryGet<Machine>();
    if (!m) throw Driver::Failure{"object \"" + a[0] + "\" has no machine"};
    if (!m->lastRaycastHit()) {
      driver.out() << "none\n";
      return;
    }
    driver.out() << FormatValue(m->lastRaycast().point) << ' ' << FormatValue(m->lastRaycast().distance) << '\n';
  });
}

}  // namespace bd
