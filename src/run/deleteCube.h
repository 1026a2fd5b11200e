#pragma once

#include <vector>

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/TemplateRef.h"

namespace game {

/// Keeps the stack list (every active object tagged "Respawn", in the order they were stacked)
/// and takes one cube off the stack on request.
class deleteCube : public bd::Behaviour {
  BD_COMPONENT(deleteCube)

 public:
  void Created() override;
  void Frame() override;

  /// Removes the newest cube with the effect, and lowers the stack by one cube's lift.
  void Deletethis();

  std::vector<bd::ObjectRef> AllCube;
  bd::TemplateRef Particle;

 private:
  void Refresh();
};

}  // namespace game
