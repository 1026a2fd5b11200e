#include "app/web/WebPlay.h"

#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/App.h"
#include "app/Driver.h"
#include "app/GameSetup.h"
#include "backends/sdl/SdlAudio.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/ui/RenderSystem.h"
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
  std::ostringstream out;
  std::unique_ptr<Driver> driver;
  std::string reply;
  long frames = 0;
  bool virtualClock = false;  ///< frames of exactly 1/60 s, as headless (for comparing runs)
  double lastMs = -1;         ///< the browser's clock at the previous animation frame
  double owedSeconds = 0;     ///< game time the browser's frames have not run yet
};

// The game steps at the desktop's 60 Hz whatever the display's refresh rate: a swipe then steers
// as far on a 120 Hz phone as on a 30 Hz one. A frame that comes a little early (the animation
// frames of a 60 Hz display jitter by a millisecond or two) still runs, and what it ran early is
// paid back by the next one.
constexpr double kStep = 1.0 / 60.0;
constexpr double kEarly = 0.1 * kStep;
// After a stall (a busy phone, a tab come back) the game catches up a few frames, then lets the
// rest of the time go: a burst of dozens of frames would be a jump the player cannot steer.
constexpr int kMaxCatchUp = 4;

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

/// How many 60 Hz game frames the browser frame at `nowMs` owes.
int FramesOwed(BrowserGame& g, double nowMs) {
  if (g.lastMs < 0) {
    g.lastMs = nowMs;
    g.owedSeconds = 0;
    return 1;  // the first frame draws at once
  }
  g.owedSeconds += std::max(0.0, nowMs - g.lastMs) / 1000.0;
  g.lastMs = nowMs;
  int n = 0;
  while (g.owedSeconds >= kStep - kEarly && n < kMaxCatchUp) {
    g.owedSeconds -= kStep;
    ++n;
  }
  if (g.owedSeconds >= kStep) g.owedSeconds = 0;  // late beyond catching up: that time is dropped
  return n;
}

/// Opens the sound output that the start left shut (see OpenAudio): the mixer has kept what the
/// first frames played, and the output plays it from here on.
void OpenSound(void*) {
  Engine& engine = *Game().engine;
  AudioSystem* audio = engine.FindSystem<AudioSystem>();
  if (!audio) return;
  std::string error;
  std::unique_ptr<AudioDevice> device = OpenSdlAudio(audio->mixer(), false, error);
  if (!device) {
    Log::Write("audio: no output device (" + error + "); playing without sound");
    return;
  }
  audio->SetDevice(std::move(device));
  audio->PauseChanged(engine, engine.paused());  // held already (sideways): it waits as the game does
  MarkStartStep("sound");
}

void Step(void*) {
  BrowserGame& g = Game();
  int n = 1;
  if (g.virtualClock) {
    g.engine->RunFrame(g.engine->headlessFrame());
    g.lastMs = -1;
  } else {
    n = FramesOwed(g, emscripten_get_now());
    // Frames caught up are not drawn: the browser shows only the last one, and a phone that is
    // late already has no time to draw the others.
    RenderSystem* draw = g.engine->FindSystem<RenderSystem>();
    for (int i = 0; i < n; ++i) {
      if (draw) draw->SetPresentEveryFrame(i == n - 1);
      g.engine->RunFrame(kStep);
    }
  }
  if (n == 0) return;  // sooner than 1/60 s after the last game frame: nothing to run yet
  const bool first = g.frames == 0;
  g.frames += n;
  // The page stores what these frames committed (see web/pre.js) and learns of the first frame.
  EM_ASM({ if (Module.afterFrame) Module.afterFrame($0); }, g.frames);
  // The sound output opens once the first picture is on its way to the screen.
  if (first) emscripten_async_call(OpenSound, nullptr, 0);
}

}  // namespace

void MarkStartStep(const char* name) {
  EM_ASM({
    var page = window.burrowdash;
    var name = UTF8ToString($0);
    if (page && page.marks && !(name in page.marks)) page.marks[name] = Math.round(performance.now());
  }, name);
}

void PlayInBrowser(Engine& engine) {
  BrowserGame& g = Game();
  g.engine = &engine;
  g.driver = std::make_unique<Driver>(engine, g.out);
  AddGameCommands(*g.driver);
  AddPageCommands(*g.driver);
  g.lastMs = -1;
  // 0 fps: the browser's animation frames pace the loop.
  emscripten_set_main_loop_arg(Step, nullptr, 0, 1);
}

}  // namespace bd

/// The page holds the game while it cannot be played (the phone turned sideways, the graphics
/// lost): with `pause` the game pauses as at a lost focus (and shows "TAP TO RESUME" once it is
/// back: the player resumes it); with `stopFrames` the browser's frames stop calling it too, as
/// nothing can be drawn. Either way the time held is not owed.
extern "C" EMSCRIPTEN_KEEPALIVE void bd_web_hold(int pause, int stopFrames) {
  bd::BrowserGame& g = bd::Game();
  if (!g.engine) return;
  if (pause) g.engine->Pause();
  if (stopFrames) {
    emscripten_pause_main_loop();
  } else {
    emscripten_resume_main_loop();
  }
  g.lastMs = -1;
}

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
