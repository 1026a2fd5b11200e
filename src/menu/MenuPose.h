#pragma once

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace game {

/// The runner as the menu shows it: while the run has not started, the model on this object
/// stands `scale` times its size, turning `spin` degrees a second like a figure on a turntable,
/// so the player sees the skin they wear from every side (seen from the run's camera the runner
/// is a thumb's width, and from behind). Once `runner` has moved forward the model settles back,
/// facing the track at its own size, in `settleSeconds`, and this component leaves it alone.
class MenuPose : public bd::Behaviour {
  BD_COMPONENT(MenuPose)

 public:
  void Started() override;
  void Frame() override;

  bd::ObjectRef runner;
  float scale = 3;
  float spin = 45;  ///< degrees a second about the model's own vertical
  /// Degrees the model leans back toward the camera, which looks down on the track: leaning,
  /// the runner faces the player like a figure on a stand rather than showing the top of its head.
  float tilt = 30;
  /// Units the model stands ahead of the runner on the menu (toward the middle of the screen,
  /// where the camera sees it less from above). Only z: the run sets the model's height.
  float forward = 0;
  float settleSeconds = 0.3f;

 private:
  void Pose(float size, float yaw, float lean, float ahead);

  float startZ_ = 0;
  float yaw_ = 0;
  float settleFrom_ = 0, settleYaw_ = 0, settleTilt_ = 0, settleForward_ = 0, settled_ = -1;  // settled_ < 0: still on the menu
};

}  // namespace game
