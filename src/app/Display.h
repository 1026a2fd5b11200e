#pragma once

#include <memory>
#include <string>

namespace bd {

class Driver;
class Engine;
class RenderSystem;
class SdlVideo;
class TouchSink;

/// The screen side of the app: a window (or an offscreen surface), its input and its renderer.
/// Outlives the engine that draws through it.
class Display {
 public:
  struct Options {
    int width = 540;
    int height = 960;
    bool offscreen = false;
  };

  /// Opens the video and the renderer; nullptr with `error` set when there is no display or no
  /// usable GL.
  static std::unique_ptr<Display> Open(const Options& options, std::string& error);
  ~Display();

  /// Adds frame step 1 for the window (events, touches into `sink`, screen size, close); call
  /// before adding the systems that read touches.
  void AddInputSystem(Engine& engine, TouchSink& sink);
  /// Adds frame step 5; call after the physics system.
  void AddRenderSystem(Engine& engine);
  /// Adds the driver's `screenshot FILE`.
  void AddCommands(Driver& driver);
  /// Writes the current frame as PNG; false with `error` set.
  bool Screenshot(Engine& engine, const std::string& path, std::string& error);

  /// A window someone looks at (false for the offscreen driver).
  bool visible() const;
  SdlVideo& video() { return *video_; }
  RenderSystem& renderer() { return *renderer_; }

 private:
  Display() = default;
  std::unique_ptr<SdlVideo> video_;
  std::unique_ptr<RenderSystem> ownedRenderer_;  // until the engine takes it
  RenderSystem* renderer_ = nullptr;
};

/// The driver's `screenshot` when nothing draws: it fails with a message that says why.
void AddHeadlessScreenshotCommand(Driver& driver);

}  // namespace bd
