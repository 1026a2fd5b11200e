#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/PoseHistory.h"
#include "platform/scene/EngineSystem.h"

namespace bd {

class SdlVideo;

/// Pixels read back from the screen: RGBA, row by row from the top.
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  /// The pixel at x, y (origin top-left) as {r, g, b, a}.
  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

/// Frame step 5 over OpenGL 3.3 core / GLES 3.0: draws the whole scene from the transforms every
/// frame — the main camera's view of every live renderer, lit and fogged, then world labels, then
/// the canvas (images, buttons, sliders, screen labels) in scene order. What to draw is the
/// frame's DrawList (platform/ui/DrawListBuilder.h); this turns it into GL calls. Add it after the
/// physics system: after each step it records the drawn poses, to blend between steps.
class GlRenderSystem : public EngineSystem {
 public:
  /// Needs the video's GL context current; nullptr with `error` set when the shaders fail.
  static std::unique_ptr<GlRenderSystem> Create(SdlVideo& video, std::string& error);
  ~GlRenderSystem() override;

  void StepPhysics(Engine& engine, float dt) override;
  void Render(Engine& engine) override;
  void SceneUnloading(Scene& scene) override;

  /// Whether Render() draws and presents every frame (a window), or only captures draw (an
  /// offscreen surface that nobody sees).
  void SetPresentEveryFrame(bool present) { presentEveryFrame_ = present; }
  /// Draws the current state of the scene and reads it back.
  Pixels Capture(Engine& engine);
  /// Draws the current state and writes it as PNG; false with `error` set when it cannot.
  bool Screenshot(Engine& engine, const std::string& path, std::string& error);
  /// Draws the current state into the back buffer and waits for the GPU (for benchmarks).
  void DrawAndFinish(Engine& engine);

 private:
  struct Impl;
  explicit GlRenderSystem(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  PoseHistory poses_;
  bool presentEveryFrame_ = true;
};

/// Writes RGBA pixels as a PNG file; false when the file cannot be written.
bool WritePng(const std::string& path, const Pixels& pixels);

}  // namespace bd
