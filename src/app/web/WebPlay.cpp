#include "app/web/WebPlay.h"

#include <emscripten.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/App.h"
#include "app/Driver.h"
#include "app/GameSetup.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiLayout.h"

namespace bd {

namespace {

struct BrowserGame {
  Engine* engine = nullptr;
  RealClock clock;
  std::ostringstream out;
  std::unique_ptr<Driver> driver;
  std::string reply;
  long frames = 0;
  bool virtualClock = false;  ///< frames of exactly 1/60 s, as headless (for comparing runs)
};

BrowserGame& Game() {
  static BrowserGame game;
  return game;
}

/// Screen UI as the page's tests see it: name, kind and rectangle in screen pixels.
nlohmann::json ScreenUi(Engine& engine) {
  const CanvasMap canvas(engine.screen());
  nlohmann::json list = nlohmann::json::array();
  ForEachInDrawOrder(engine.scene(), [&](SceneObject& o) {
    if (!IsScreenUi(o)) return;
    std::string kind;
    Vec2 size;
    if (const Button* b = o.TryGet<Button>()) {
      kind = "button", size = b->size;
    } else if (const Slider* s = o.TryGet<Slider>()) {
      kind = "slider", size = s->size;
    } else if (const Image* i = o.TryGet<Image>()) {
      kind = "image", size = i->size;
    } else if (const Label* l = o.TryGet<Label>()) {
      kind = "label", size = {0, l->size};  // text extent: its anchor only
    }
    const UiRect r = UiRectOf(o, size);
    const Vec2 a = canvas.ToScreen(r.centre - r.half);
    const Vec2 b = canvas.ToScreen(r.centre + r.half);
    list.push_back({{"name", o.name()}, {"kind", kind},
                    {"left", std::min(a.x, b.x)}, {"top", std::min(a.y, b.y)},
                    {"right", std::max(a.x, b.x)}, {"bottom", std::max(a.y, b.y)}});
  });
  return list;
}

void AddPageCommands(Driver& driver) {
  driver.AddCommand("screenpoint", "screenpoint OBJECT", 1, 1, [&driver](const Driver::Args& a) {
    Vec2 p;
    if (!ScreenPointOf(driver.Object(a[0], true), driver.engine().screen(), p)) {
      throw Driver::Failure{"\"" + a[0] + "\" is not on the screen"};
    }
    driver.out() << p.x << ' ' << p.y << '\n';
  });
  driver.AddCommand("screensize", "screensize", 0, 0, [&driver](const Driver::Args&) {
    driver.out() << driver.engine().screen().width << ' ' << driver.engine().screen().height << '\n';
  });
  driver.AddCommand("ui", "ui", 0, 0, [&driver](const Driver::Args&) {
    driver.out() << ScreenUi(driver.engine()).dump() << '\n';
  });
  driver.AddCommand("framecount", "framecount", 0, 0, [&driver](const Driver::Args&) {
    driver.out() << Game().frames << '\n';
  });
  driver.AddCommand("clock", "clock real|virtual", 1, 1, [](const Driver::Args& a) {
    if (a[0] != "real" && a[0] != "virtual") throw Driver::Failure{"clock is real or virtual, not \"" + a[0] + "\""};
    Game().virtualClock = a[0] == "virtual";
  });
}

void Step(void*) {
  BrowserGame& g = Game();
  if (g.virtualClock) {
    g.engine->RunFrame(g.engine->headlessFrame());
    g.clock.last = RealClock::Clock::now();
  } else {
    PlayFrame(*g.engine, g.clock);
  }
  ++g.frames;
  // The page stores what this frame committed (see web/pre.js) and learns of the first frame.
  EM_ASM({ if (Module.afterFrame) Module.afterFrame($0); }, g.frames);
}

}  // namespace

void PlayInBrowser(Engine& engine) {
  BrowserGame& g = Game();
  g.engine = &engine;
  g.driver = std::make_unique<Driver>(engine, g.out);
  AddGameCommands(*g.driver);
  AddPageCommands(*g.driver);
  g.clock = RealClock{};
  // 0 fps: the browser's animation frames pace the loop.
  emscripten_set_main_loop_arg(Step, nullptr, 0, 1);
}

}  // namespace bd

/// One driver line on the live game (queries such as `position Runner`, `text StartLevelText`,
/// `state RunFlow`, `prefs`, `ui`): its output, or "error: ..." when the line fails. Commands
/// that run frames run them here, between two of the browser's.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bd_web_query(const char* line) {
  bd::BrowserGame& g = bd::Game();
  if (!g.driver) return "error: the game has not started";
  g.out.str({});
  std::istringstream in(line ? line : "");
  std::ostringstream err;
  const int status = g.driver->Run(in, "query", err);
  g.reply = status == 0 ? g.out.str() : "error: " + err.str();
  while (!g.reply.empty() && g.reply.back() == '\n') g.reply.pop_back();
  return g.reply.c_str();
}
