#include "app/QueryCommands.h"

#include <ostream>
#include <string>

#include "app/Driver.h"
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
}

}  // namespace bd
