#pragma once

#include <string>

#include "platform/scene/EngineSystem.h"

namespace bd {

/// Shows the player's notices (platform/core/Notice.h): one screen label near the top of the
/// canvas, for `kSeconds` of game time, above everything else. The label is an object of the
/// current scene named "Notice", made when a notice comes and again after a scene reload while
/// the notice still shows.
class NoticeSystem : public EngineSystem {
 public:
  static constexpr double kSeconds = 4.0;

  void BeginFrame(Engine& engine) override;
  void SceneLoaded(Scene& scene) override;

  /// The text on screen now ("" when none).
  const std::string& shown() const { return text_; }

 private:
  void Show(Scene& scene);

  std::string text_;
  double until_ = 0;
  bool placed_ = false;
};

}  // namespace bd
