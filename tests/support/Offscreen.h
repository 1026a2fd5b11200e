#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backends/gl/GlRenderSystem.h"
#include "backends/sdl/SdlVideo.h"
#include "support/ScreenScene.h"

namespace bdtest {

/// A scene drawn by the real renderer into SDL's offscreen surface (no display needed).
class OffscreenScene : public ScreenScene {
 public:
  OffscreenScene(const std::string& yaml, int width, int height) : ScreenScene(yaml) {
    std::string error;
    video_ = bd::SdlVideo::Open({width, height, true, "test"}, error);
    if (!video_) {
      ADD_FAILURE() << "offscreen video: " << error;
      return;
    }
    auto r = bd::GlRenderSystem::Create(*video_, error);
    if (!r) {
      ADD_FAILURE() << "renderer: " << error;
      return;
    }
    renderer_ = r.get();
    renderer_->SetPresentEveryFrame(false);
    engine().screen() = video_->drawableSize();
    engine().AddSystem(std::move(r));
    Load();
  }
  ~OffscreenScene() {
    // The engine's systems hold GL objects: the scene and renderer go before the context.
    ResetEngine();
  }
  bool ok() const { return renderer_ != nullptr; }
  bd::Pixels Capture() { return renderer_->Capture(engine()); }

 private:
  std::unique_ptr<bd::SdlVideo> video_;
  bd::GlRenderSystem* renderer_ = nullptr;
};

}  // namespace bdtest
