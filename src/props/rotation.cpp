/*
 * Keeps a running texture offset and writes it to the material every physics step.
 */
#include "props/rotation.h"

#include "platform/core/Time.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"

namespace game {

namespace {
constexpr const char* kMainTexture = "_MainTex";
}  // namespace

const bd::ClassInfo& rotation::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<rotation>("rotation")
                                        .Field("speedX", &rotation::speedX)
                                        .Field("speedY", &rotation::speedY)
                                        .Build();
  return info;
}

void rotation::Started() {
  // Starting from the material's present offset avoids a jump on the first step.
  const bd::Vec2 offset = object().Get<bd::Renderer>().material().GetTextureOffset(kMainTexture);
  curX = offset.x;
  curY = offset.y;
}

void rotation::PhysicsStep() {
  const float dt = time().deltaTime();
  curX += dt * speedX;
  curY += dt * speedY;
  // Overwrites the offset from the running sums, so one set elsewhere is lost. With speedX 5, a
  // 0.02 s step adds 0.1.
  object().Get<bd::Renderer>().material().SetTextureOffset(kMainTexture, {curX, curY});
}

}  // namespace game
