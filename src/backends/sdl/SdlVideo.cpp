#include "backends/sdl/SdlVideo.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "backends/sdl/SdlTouchTranslator.h"

namespace bd {

struct SdlVideo::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool offscreen = false;
  bool gles = false;
  int samples = 0;
  bool edgeSmoothing = false;
  bool closeRequested = false;
  bool focusLost = false;
  SdlTouchTranslator touches;

  ~Impl() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

namespace {


/// BURROWDASH_EDGE_AA: 1 forces the edge pass, 0 forbids it, unset leaves it to the size.
int EdgeSmoothingForced() {
  const char* v = std::getenv("BURROWDASH_EDGE_AA");
  if (v == nullptr || *v == '\0') return -1;
  return std::atoi(v) != 0 ? 1 : 0;
}

void SetAttributes(bool gles) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
}

}  // namespace

std::unique_ptr<SdlVideo> SdlVideo::Open(const VideoOptions& options, std::string& error) {
  const bool driverChosen = options.offscreen || std::getenv("SDL_VIDEODRIVER") != nullptr;
  // Without a display SDL would quietly fall back to its offscreen driver: a window nobody sees.
  // (A browser page always has its canvas.)
#ifndef __EMSCRIPTEN__
  if (!driverChosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    error = "DISPLAY and WAYLAND_DISPLAY are not set";
    return nullptr;
  }
#endif
  if (options.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  // The mouse is turned into finger 0 by us, and a finger must not also arrive as a mouse.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  const std::string driver = SDL_GetCurrentVideoDriver();
  impl->offscreen = driver == "offscreen";
  if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
    error = "no window system answered";
    return nullptr;
  }

  // 4x multisampling on drawables of up to kMultisampleMaxPixels; BURROWDASH_MSAA=N forces N
  // samples at any size (0 turns it off). At 1080 x 1920 on a software rasteriser four samples
  // more than halve the frame rate, and on a phone's pixel density they show the least: larger
  // drawables get the edge pass instead unless BURROWDASH_MSAA chose the samples or
  // BURROWDASH_EDGE_AA says otherwise. Either way the drawing device draws the world into a target
  // of its own and resolves it onto the window, so the window itself is never multisampled (an
  // offscreen surface would not resolve its samples) and its depth buffer is never touched.
  const char* msaa = std::getenv("BURROWDASH_MSAA");
  const bool forced = msaa != nullptr && *msaa != '\0';
  const int edgeForced = EdgeSmoothingForced();
#ifdef __EMSCRIPTEN__
  // WebGL 2 is GLES 3.0.
  const bool contexts[] = {true};
#else
  const bool contexts[] = {false, true};
#endif
  std::string lastError = "no OpenGL 3.3 or GLES 3.0 context";
  for (const bool gles : contexts) {
    SetAttributes(gles);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    if (impl->offscreen) flags &= ~Uint32(SDL_WINDOW_RESIZABLE);
    SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     options.width, options.height, flags);
    if (!w) {
      lastError = SDL_GetError();
      continue;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
      lastError = SDL_GetError();
      SDL_DestroyWindow(w);
      continue;
    }
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    const bool large = long(dw) * long(dh) > kMultisampleMaxPixels;
    impl->samples = forced ? std::clamp(std::atoi(msaa), 0, 16) : (large || edgeForced == 1) ? 0 : 4;
    impl->edgeSmoothing = impl->samples == 0 && (edgeForced == 1 || (edgeForced == -1 && !forced && large));
    impl->window = w;
    impl->context = ctx;
    impl->gles = gles;
    break;
  }
  if (!impl->context) {
    error = lastError;
    return nullptr;
  }
  // Pacing is ours (the target frame rate), not the display's; a page's are its animation frames.
#ifndef __EMSCRIPTEN__
  SDL_GL_SetSwapInterval(0);
#endif
  return std::unique_ptr<SdlVideo>(new SdlVideo(std::move(impl)));
}

SdlVideo::SdlVideo(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlVideo::~SdlVideo() = default;

void SdlVideo::PumpEvents(TouchSink& sink) {
  SDL_Event e;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  const Screen window{ww, wh};
  const Screen drawable = drawableSize();
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      impl_->closeRequested = true;
    } else if (e.type == SDL_WINDOWEVENT) {
      // Only our window's: a window made and dropped while the GL context was chosen still sends
      // its own "hidden", which must not pause the game.
      if (e.window.windowID != SDL_GetWindowID(impl_->window)) continue;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) impl_->closeRequested = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) impl_->touches.CancelMouse(sink);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
          e.window.event == SDL_WINDOWEVENT_HIDDEN) {
        impl_->focusLost = true;
      }
    } else if (e.type == SDL_APP_WILLENTERBACKGROUND || e.type == SDL_APP_DIDENTERBACKGROUND) {
      impl_->focusLost = true;
    } else {
      impl_->touches.Translate(e, window, drawable, sink);
    }
  }
}

bool SdlVideo::closeRequested() const { return impl_->closeRequested; }

bool SdlVideo::TakeFocusLost() { return std::exchange(impl_->focusLost, false); }

Screen SdlVideo::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return {w, h};
}

void SdlVideo::SwapBuffers() { SDL_GL_SwapWindow(impl_->window); }
bool SdlVideo::offscreen() const { return impl_->offscreen; }
bool SdlVideo::gles() const { return impl_->gles; }
int SdlVideo::samples() const { return impl_->samples; }
bool SdlVideo::edgeSmoothing() const { return impl_->edgeSmoothing; }
std::string SdlVideo::driver() const { return SDL_GetCurrentVideoDriver(); }

}  // namespace bd
