#pragma once

#include "platform/scene/EngineSystem.h"

namespace bd {

class SdlVideo;
class TouchSink;

/// Frame step 1 for a window: reads the window's events, hands touches and the mouse to the
/// touch sink, keeps the engine's screen at the drawable size and asks the engine to quit when
/// the window is closed. Add it before the systems that read touches.
class SdlInputSystem : public EngineSystem {
 public:
  SdlInputSystem(SdlVideo& video, TouchSink& sink) : video_(video), sink_(sink) {}

  void BeginFrame(Engine& engine) override;

 private:
  SdlVideo& video_;
  TouchSink& sink_;
};

}  // namespace bd
