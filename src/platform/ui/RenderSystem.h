#pragma once

#include <functional>
#include <memory>

#include "platform/render/DrawList.h"
#include "platform/render/PoseHistory.h"
#include "platform/render/RenderDevice.h"
#include "platform/scene/EngineSystem.h"
#include "platform/ui/DrawListBuilder.h"

namespace bd {

/// Frame step 5: after each physics step it records the poses of what is drawn (to blend between
/// steps); each frame it works out the DrawList from the scene and hands it to the device, then
/// presents. Add it after the physics system. It lives in ui/ beside the builder it drives.
class RenderSystem : public EngineSystem {
 public:
  /// `present` shows the drawn frame (swaps the window's buffers); it may be empty.
  RenderSystem(std::unique_ptr<RenderDevice> device, std::function<void()> present);

  void StepPhysics(Engine& engine, float dt) override;
  void Render(Engine& engine) override;
  void SceneUnloading(Scene& scene) override;

  /// Whether Render() draws and presents every frame (a window), or only captures draw (an
  /// offscreen surface that nobody sees).
  void SetPresentEveryFrame(bool present) { presentEveryFrame_ = present; }
  /// Builds the current state's list and draws it, without presenting.
  void Draw(Engine& engine);
  /// Draws the current state and reads it back.
  Pixels Capture(Engine& engine);

  RenderDevice& device() { return *device_; }
  /// The list the last frame drew.
  const DrawList& list() const { return list_; }

 private:
  std::unique_ptr<RenderDevice> device_;
  std::function<void()> present_;
  DrawListBuilder builder_;
  DrawList list_;
  PoseHistory poses_;
  bool presentEveryFrame_ = true;
};

}  // namespace bd
