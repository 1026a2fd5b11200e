/*
 * Opens a video surface, builds a GL renderer on it, and supplies an engine with the input and
 * render systems that work on that surface. The renderer starts out in ownedRenderer_ and moves to
 * the engine in AddRenderSystem. renderer_ keeps a plain pointer to it, so screenshots and
 * renderer settings still reach it after the move.
 */
#include "app/Display.h"

#include "app/Driver.h"
#include "backends/gl/GlRenderDevice.h"
#include "backends/sdl/SdlInputSystem.h"
#include "backends/sdl/SdlVideo.h"
#include "platform/scene/Engine.h"
#include "platform/ui/RenderSystem.h"

namespace bd {

std::unique_ptr<Display> Display::Open(const Options& options, std::string& error) {
  VideoOptions vo;
  vo.width = options.width;
  vo.height = options.height;
  vo.offscreen = options.offscreen;
  std::unique_ptr<Display> d(new Display());
  d->video_ = SdlVideo::Open(vo, error);
  if (!d->video_) return nullptr;
  std::unique_ptr<GlRenderDevice> device = GlRenderDevice::Create(*d->video_, error);
  if (!device) return nullptr;
  // The swap callback holds the SdlVideo pointer itself, not `d`, because `d` is a local that is
  // gone once Open returns. The video has to live as long as the renderer that calls it.
  SdlVideo* video = d->video_.get();
  d->ownedRenderer_ = std::make_unique<RenderSystem>(std::move(device), [video] { video->SwapBuffers(); });
  d->renderer_ = d->ownedRenderer_.get();
  // Nobody sees an offscreen surface: it is drawn only when a screenshot asks.
  d->renderer_->SetPresentEveryFrame(!d->video_->offscreen());
  return d;
}

Display::~Display() = default;

bool Display::visible() const { return !video_->offscreen(); }

void Display::AddInputSystem(Engine& engine, TouchSink& sink) {
  engine.screen() = video_->drawableSize();
  engine.AddSystem(std::make_unique<SdlInputSystem>(*video_, sink));
}

void Display::AddRenderSystem(Engine& engine) {
  // The move leaves ownedRenderer_ null, so a second call adds nothing.
  if (ownedRenderer_) engine.AddSystem(std::move(ownedRenderer_));
}

bool Display::Screenshot(Engine& engine, const std::string& path, std::string& error) {
  if (!WritePng(path, renderer_->Capture(engine))) {
    error = path + ": cannot write the screenshot";
    return false;
  }
  return true;
}

void Display::AddCommands(Driver& driver) {
  // The handler keeps `this` and the driver's address, so both must still exist whenever a script
  // takes a screenshot.
  driver.AddCommand("screenshot", "screenshot FILE", 1, 1, [this, &driver](const Driver::Args& a) {
    std::string error;
    if (!Screenshot(driver.engine(), a[0], error)) throw Driver::Failure{error};
  });
}

void AddHeadlessScreenshotCommand(Driver& driver) {
  driver.AddCommand("screenshot", "screenshot FILE", 1, 1, [](const Driver::Args&) {
    throw Driver::Failure{"screenshot needs a display: run without --headless (SDL_VIDEODRIVER=offscreen "
                          "draws without one)"};
  });
}

}  // namespace bd
