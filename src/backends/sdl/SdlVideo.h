#pragma once

#include <memory>
#include <string>

#include "platform/core/Screen.h"

namespace bd {

class TouchSink;

/// What to open: a window on the display, or a surface of SDL's offscreen driver (no display
/// needed; for screenshots, tests and benchmarks).
struct VideoOptions {
  int width = 540;   ///< screen coordinates; a high-DPI window has more pixels
  int height = 960;
  bool offscreen = false;
  std::string title = "Burrowdash";
};

/// Drawables of more pixels than this open without multisampling unless BURROWDASH_MSAA forces
/// it (720 x 1280 keeps it, 1080 x 1920 does not); their edges are smoothed by a pass over the
/// finished picture instead (edgeSmoothing()).
inline constexpr long kMultisampleMaxPixels = 1'000'000;

/// The SDL window (or offscreen surface) with its GL context. One per process at a time: it owns
/// SDL's video subsystem. The context is OpenGL 3.3 core where the driver has it, else GLES 3.0.
/// How edges are smoothed is chosen here and done by the drawing device (in a target of its own,
/// resolved onto the window): 4x multisampling where the drawable is small enough (see
/// kMultisampleMaxPixels), else the edge pass. BURROWDASH_MSAA=N forces N samples and no edge
/// pass (0: nothing smoothed); BURROWDASH_EDGE_AA=1 forces the edge pass at any size, 0 turns it
/// off. The choice is made when the window opens; a window resized later keeps it.
class SdlVideo {
 public:
  /// Opens the video; on failure returns nullptr and says why in `error` (no display, no GL).
  static std::unique_ptr<SdlVideo> Open(const VideoOptions& options, std::string& error);
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  /// Handles pending window events: touches and the mouse go to `sink`, a close request is
  /// remembered.
  void PumpEvents(TouchSink& sink);
  bool closeRequested() const;
  /// Whether the window lost focus, was minimised or hidden, or the app went to the background
  /// since the last call.
  bool TakeFocusLost();
  /// The drawable size in pixels, as it is now (the window may have been resized).
  Screen drawableSize() const;
  void SwapBuffers();

  bool offscreen() const;
  /// True for a GLES 3.0 context, false for desktop GL 3.3 core.
  bool gles() const;
  /// Samples per pixel the world is to be drawn with (0: one, not multisampled).
  int samples() const;
  /// Whether the picture's edges are to be smoothed by a pass over the finished world (and the
  /// window has no depth buffer of its own).
  bool edgeSmoothing() const;
  /// "x11", "offscreen", "wayland", ...
  std::string driver() const;

 private:
  struct Impl;
  explicit SdlVideo(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace bd
