/*
 * Turns the scene into a draw list for the device; frames and captures share Draw, which blends
 * poses recorded after physics steps.
 */
#include "platform/ui/RenderSystem.h"

#include "platform/scene/Engine.h"

namespace bd {

RenderSystem::RenderSystem(std::unique_ptr<RenderDevice> device, std::function<void()> present)
    : device_(std::move(device)), present_(std::move(present)) {}

void RenderSystem::StepPhysics(Engine& engine, float) { poses_.AfterStep(engine.scene(), HasDrawnPose); }

void RenderSystem::Draw(Engine& engine) {
  builder_.Build(engine.scene(), poses_, engine.stepFraction(), device_->size(), list_);
  device_->Draw(list_);
}

void RenderSystem::Render(Engine& engine) {
  // When off, no list is built either, so list() keeps what the last Draw left.
  if (!presentEveryFrame_) return;
  Draw(engine);
  if (present_) present_();
}

// Keeps the next scene from blending with this one's poses.
void RenderSystem::SceneUnloading(Scene&) { poses_.Clear(); }

Pixels RenderSystem::Capture(Engine& engine) {
  Draw(engine);
  return device_->Capture();
}

}  // namespace bd
