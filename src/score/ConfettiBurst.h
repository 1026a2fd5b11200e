#pragma once

#include <vector>

#include "platform/math/Rgba.h"
#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/TemplateRef.h"

namespace game {

/// A burst of confetti where it is spawned: at its start it makes `count` copies of `piece` under
/// itself (the only time it allocates), each painted one of `colors` in turn, thrown up and out
/// at random, then falling under `gravity`, slowed by `drag` and tumbling, every frame; the whole
/// burst removes itself `life` seconds of game time after its start.
class ConfettiBurst : public bd::Behaviour {
  BD_COMPONENT(ConfettiBurst)

 public:
  void Started() override;
  void Frame() override;

  bd::TemplateRef piece;
  int count = 40;
  float speed = 7;    ///< upward speed of a piece, up to half again as much
  float spread = 3;   ///< sideways speed, either way, along x and z
  float gravity = 9;  ///< units a second, each second
  float drag = 1.5f;  ///< share of the speed lost per second
  float spin = 540;   ///< degrees a second of tumbling, at most
  float life = 2;     ///< seconds from the burst to its removal
  std::vector<bd::Rgba> colors;

 private:
  struct Piece {
    bd::ObjectRef object;
    bd::Vec3 velocity;
    bd::Vec3 axis;
    float turn = 0;  // degrees a second about axis
  };
  std::vector<Piece> pieces_;
};

}  // namespace game
