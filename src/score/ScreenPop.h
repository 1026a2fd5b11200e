#pragma once

#include "platform/math/Rgba.h"
#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace game {

/// A feedback effect drawn on the canvas, over everything in the world, so that no stack or
/// runner ever covers it. Spawn it under the canvas. It sits where `target` (or, when that is
/// unset, the first object tagged `targetTag`) plus `offset` (world units) shows on the screen,
/// from the moment it is made and every frame after; with neither it stays where it was put.
/// It rises `rise` canvas units a second and, after `hold` seconds at its own alpha, its label or
/// image fades `fade` alpha a second; `life` above 0 removes it that many seconds after its start.
class ScreenPop : public bd::Behaviour {
  BD_COMPONENT(ScreenPop)

 public:
  void Enabled() override;
  void Started() override;
  void Frame() override;

  bd::ObjectRef target;
  std::string targetTag;
  bd::Vec3 offset;
  float rise = 0;
  float hold = 0;
  float fade = 0;
  float life = 0;
  float age = 0;

 private:
  void Place();
  bool haveStart_ = false;
  float startAlpha_ = 1;
  float baseX_ = 0;
  float baseY_ = 0;
};

}  // namespace game
