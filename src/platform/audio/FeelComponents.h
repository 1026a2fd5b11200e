#pragma once

#include <string>

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace bd {

class ClassRegistry;

/// While live, asks for the music loop (the menu carries one, so the music plays on the menu).
class Music : public Component {
  BD_COMPONENT(Music)

 public:
  void Enabled() override;
  void Disabled() override;

 private:
  bool asking_ = false;
};

/// The settings panel: switches "Sound", "Music", "Haptics" and "ShareUsageData" and shows each
/// choice on its label ("SOUND ON" / "SOUND OFF"). Choices are kept in the preference store at
/// once; the usage-data choice also reaches the analytics client (off: nothing sent, outbox
/// emptied). Its label is too long for an " ON"/" OFF" ending: its switch alone shows it.
class AudioSettings : public Component {
  BD_COMPONENT(AudioSettings)

 public:
  void Enabled() override;
  void ToggleSound();
  void ToggleMusic();
  void ToggleHaptics();
  void ToggleUsageData();
  /// Shows or hides `panel`.
  void Open();
  void Close();
  /// Shows the current choices on the labels.
  void Refresh();

  ObjectRef panel;
  ObjectRef soundLabel, musicLabel, hapticsLabel;

 private:
  void Toggle(std::string_view key);
  bool Get(std::string_view key);
};

/// Shows `panel` (a full-screen "TAP TO RESUME" button) while the engine is paused; its
/// operation `Resume` restarts the game.
class PauseScreen : public Component {
  BD_COMPONENT(PauseScreen)

 public:
  void Enabled() override;
  void Disabled() override;
  void Resume();

  ObjectRef panel;

 private:
  int listener_ = -1;
};

/// Adds the classes above.
void RegisterFeelClasses(ClassRegistry& registry);

}  // namespace bd
