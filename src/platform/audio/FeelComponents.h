#pragma once

#include <string>
#include <vector>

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

/// The first-launch hint: its `hand` (unset: its own object) slides left and right across the
/// screen to show the drag; the hand never shows again once `key` is set in the preference store
/// (RunStartWatch sets it when the first run starts).
class DragHint : public Component {
  BD_COMPONENT(DragHint)

 public:
  void Started() override;
  void Frame() override;

  ObjectRef hand;
  std::string key = "FirstRunStarted";
  float amplitude = 260;  ///< canvas units either side of the start
  float period = 1.6f;    ///< seconds for one sweep there and back

 private:
  float baseX_ = 0;
  float clock_ = 0;
};

/// The menu's extras: once `runner` has moved forward from where it stood at the start, the run
/// has begun; it hides the `hide` objects for good and stores `key` = 1. Before that, the
/// `underCover` objects step aside while `cover` (a panel drawn beneath them, the shop) is up.
class RunStartWatch : public Component {
  BD_COMPONENT(RunStartWatch)

 public:
  void Started() override;
  void Frame() override;

  ObjectRef runner;
  std::vector<ObjectRef> hide;
  std::string key = "FirstRunStarted";
  ObjectRef cover;
  std::vector<ObjectRef> underCover;

 private:
  float startZ_ = 0;
  bool done_ = false;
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
