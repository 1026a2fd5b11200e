#pragma once

#include <string>

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace game {

/// The first-launch hint: its `hand` (unset: its own object) slides left and right across the
/// screen to show the drag; the hand never shows again once `key` is set in the preference store
/// (RunStartWatch sets it when the first run starts).
class DragHint : public bd::Behaviour {
  BD_COMPONENT(DragHint)

 public:
  void Started() override;
  void Frame() override;

  bd::ObjectRef hand;
  std::string key = "FirstRunStarted";
  float amplitude = 260;  ///< canvas units either side of the start
  float period = 1.6f;    ///< seconds for one sweep there and back

 private:
  float baseX_ = 0;
  float clock_ = 0;
};

}  // namespace game
