#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// A hit effect: each time it is enabled it schedules its parent's removal (with itself) 1 s
/// later, starts at scale (1.05, 1.05, 1) and grows 0.002 a frame in x and y meanwhile.
class aieScript : public bd::Behaviour {
  BD_COMPONENT(aieScript)

 public:
  void Enabled() override;
  void Frame() override;

 private:
  bool growing = false;  // only once an enabling got as far as setting the start scale
};

}  // namespace game
