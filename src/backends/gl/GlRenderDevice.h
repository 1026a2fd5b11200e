#pragma once

#include <memory>
#include <string>

#include "platform/render/RenderDevice.h"

namespace bd {

class SdlVideo;

/// The drawing device over OpenGL 3.3 core / GLES 3.0 (the desktop and the browser alike): turns a
/// DrawList into GL calls — the world as the list's camera sees it, lit and fogged, then world
/// labels, then the canvas (coloured triangles, screen labels) in the list's order.
class GlRenderDevice final : public RenderDevice {
 public:
  /// Needs the video's GL context current; nullptr with `error` set when the shaders fail.
  static std::unique_ptr<GlRenderDevice> Create(SdlVideo& video, std::string& error);
  ~GlRenderDevice() override;

  Screen size() const override;
  void Draw(const DrawList& list) override;
  Pixels Capture() override;
  /// Waits until the GPU has finished what was drawn (for benchmarks).
  void Finish();

 private:
  struct Impl;
  explicit GlRenderDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

/// Writes RGBA pixels as a PNG file; false when the file cannot be written.
bool WritePng(const std::string& path, const Pixels& pixels);

}  // namespace bd
