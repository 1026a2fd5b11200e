#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/scene/ClassBuilder.h"
#include "progress/Player.h"

namespace game {

/// Reads the saved level when the level scene starts and writes it when asked. A file that cannot
/// be read counts as no save. A write that fails is logged, told to the player once (a notice),
/// and tried again at the next level start; until then the unsaved level is the one played.
/// The game's store writes on a thread of its own, the save file among its writes and in their
/// order (Prefs::WriteInOrder): the level end's frame only queues it.
class SaveSystem : public bd::Behaviour {
  BD_COMPONENT(SaveSystem)

 public:
  void Started() override;
  /// Hands the game what the store's writer has finished (a failed save's notice, the
  /// follow-ups of a save).
  void Frame() override;

  void LoadData();
  void SaveData(int i);
  /// SaveData, then `stored` on the game's thread once the file holds `i` (not at all when it
  /// could not be written).
  void Store(int i, std::function<void()> stored);
  /// The level stored now (or kept to be stored): the save file's record read afresh, none when
  /// it holds none.
  std::optional<int> StoredLevel() const;

  /// What the preference store owes the save file: the next level of a level end whose diamonds
  /// were committed (Prefs::Pending), cleared once the save file holds it.
  static constexpr const char* kPendingLevel = "Level";

  /// The level taken from the file; process-wide, and a scene restart does not reset it.
  static int whatIsYourLevel;
  /// A level whose write failed and is still to be stored, or that is queued and not written
  /// yet; process-wide like the counters.
  static std::optional<int> unsavedLevel;

  std::string DATA_PATH = "/Burrowdash.dat";
  std::optional<Player> myPlayer;

 private:
  std::string FilePath() const;
};

}  // namespace game
