#pragma once

// Stand-in for the runner's stack keeper: only the stack list that the follow cameras read.
// The full behaviour (taking cubes off the stack) replaces this file.

#include <vector>

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace game {

/// Keeps the stack list: every active object tagged "Respawn", in the order they were stacked,
/// refreshed every frame.
class deleteCube : public bd::Behaviour {
  BD_COMPONENT(deleteCube)

 public:
  void Created() override;
  void Frame() override;

  std::vector<bd::ObjectRef> AllCube;

 private:
  void Refresh();
};

}  // namespace game
