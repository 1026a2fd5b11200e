/*
 * Each frame widens the main camera's view up to a cap and fixes the height of its own object,
 * which need not be the camera's.
 */
#include "camera/FixCam2.h"

#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"

namespace game {

namespace {
constexpr float kHeight = 4;
}  // namespace

const bd::ClassInfo& FixCam2::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<FixCam2>("FixCam2").Build();
  return info;
}

void FixCam2::Frame() {
  bd::Camera* cam = bd::Camera::Main(scene());
  if (!cam) throw bd::PlatformError::MissingReference("main camera");
  cam->fieldOfView += zoomSpeed * 0.125f;
  // Cuts an overshoot: 33.9 + 0.25 = 34.15 becomes 34.
  if (cam->fieldOfView > minZoomFOV) cam->fieldOfView = minZoomFOV;
  const bd::Vec3 p = object().position();
  object().SetPosition({p.x, kHeight, p.z});
}

}  // namespace game
