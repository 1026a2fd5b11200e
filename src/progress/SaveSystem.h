#pragma once

#include <optional>
#include <string>

#include "platform/scene/ClassBuilder.h"
#include "progress/Player.h"

namespace game {

/// Reads the saved level when the level scene starts and writes it when asked. Every failure
/// around the file is swallowed: it counts as no save.
class SaveSystem : public bd::Behaviour {
  BD_COMPONENT(SaveSystem)

 public:
  void Started() override;

  void LoadData();
  void SaveData(int i);

  /// The level taken from the file; process-wide, and a scene restart does not reset it.
  static int whatIsYourLevel;

  std::string DATA_PATH = "/Burrowdash.dat";
  std::optional<Player> myPlayer;

 private:
  std::string FilePath() const;
};

}  // namespace game
