/*
 * Connects scene objects to sound, the player's choices and the pause state. Music counts itself
 * in and out of the audio system's requests while live. AudioSettings flips a stored choice,
 * through the audio system or straight in the preferences when there is none, then rewrites its
 * labels. PauseScreen drives its panel through an engine listener held between Enabled and
 * Disabled.
 */
#include "platform/audio/FeelComponents.h"

#include "platform/audio/AudioSystem.h"
#include "platform/scene/ClassRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/text/Label.h"

namespace bd {

// Music ----------------------------------------------------------------------------------------

const ClassInfo& Music::Info() {
  static const ClassInfo info = ClassBuilder<Music>("Music").Build();
  return info;
}

void Music::Enabled() {
  // The flag pairs each +1 with a single -1. A repeated Enabled would otherwise raise the count
  // twice and keep the loop wanted after Disabled.
  if (AudioSystem* a = AudioSystem::Of(engine()); a && !asking_) {
    a->RequestMusic(+1);
    asking_ = true;
  }
}

void Music::Disabled() {
  if (AudioSystem* a = AudioSystem::Of(engine()); a && asking_) a->RequestMusic(-1);
  asking_ = false;
}

// AudioSettings --------------------------------------------------------------------------------

const ClassInfo& AudioSettings::Info() {
  static const ClassInfo info = ClassBuilder<AudioSettings>("AudioSettings")
                                    .Field("panel", &AudioSettings::panel)
                                    .Field("soundLabel", &AudioSettings::soundLabel)
                                    .Field("musicLabel", &AudioSettings::musicLabel)
                                    .Field("hapticsLabel", &AudioSettings::hapticsLabel)
                                    .Op("ToggleSound", &AudioSettings::ToggleSound)
                                    .Op("ToggleMusic", &AudioSettings::ToggleMusic)
                                    .Op("ToggleHaptics", &AudioSettings::ToggleHaptics)
                                    .Op("ToggleUsageData", &AudioSettings::ToggleUsageData)
                                    .Op("Refresh", &AudioSettings::Refresh)
                                    .Op("Open", &AudioSettings::Open)
                                    .Op("Close", &AudioSettings::Close)
                                    .Build();
  return info;
}

void AudioSettings::Enabled() { Refresh(); }

bool AudioSettings::Get(std::string_view key) {
  if (AudioSystem* a = AudioSystem::Of(engine())) return a->setting(key);
  Prefs& p = engine().prefs();
  // The same rule as AudioSystem::setting: an absent key counts as on, so the first Toggle on an
  // empty store writes 0.
  return !p.HasKey(key) || p.GetInt(key) != 0;
}

void AudioSettings::Toggle(std::string_view key) {
  const bool on = !Get(key);
  // SetSetting also updates the flags that the audio system checks. It reads the store into them
  // only when constructed, so writing the preference alone would leave the old choice in force.
  if (AudioSystem* a = AudioSystem::Of(engine())) {
    a->SetSetting(key, on);
  } else {
    engine().prefs().SetInt(key, on ? 1 : 0);
  }
  Refresh();
}

void AudioSettings::Open() {
  Refresh();
  if (SceneObject* p = panel.Get()) p->SetActive(true);
}

void AudioSettings::Close() {
  if (SceneObject* p = panel.Get()) p->SetActive(false);
}

void AudioSettings::ToggleSound() { Toggle(FeelSettings::kSound); }
void AudioSettings::ToggleMusic() { Toggle(FeelSettings::kMusic); }
void AudioSettings::ToggleHaptics() { Toggle(FeelSettings::kHaptics); }

void AudioSettings::ToggleUsageData() {
  Toggle(kShareUsageDataKey);
  // Read back after Toggle, so the analytics client gets the choice as stored and not the one
  // before. The audio system keeps no flag for this key.
  engine().analytics().SetSharing(Get(kShareUsageDataKey));
}

void AudioSettings::Refresh() {
  auto show = [this](const ObjectRef& label, const char* what, std::string_view key) {
    // An unset reference or an object without a Label is skipped, so a panel may leave out some
    // labels. With "Sound" stored as 0 the text becomes "SOUND OFF".
    if (SceneObject* o = label.Get()) {
      if (Label* l = o->TryGet<Label>()) l->text = std::string(what) + (Get(key) ? " ON" : " OFF");
    }
  };
  show(soundLabel, "SOUND", FeelSettings::kSound);
  show(musicLabel, "MUSIC", FeelSettings::kMusic);
  show(hapticsLabel, "VIBRATION", FeelSettings::kHaptics);
}

// PauseScreen ----------------------------------------------------------------------------------

const ClassInfo& PauseScreen::Info() {
  static const ClassInfo info = ClassBuilder<PauseScreen>("PauseScreen")
                                    .Field("panel", &PauseScreen::panel)
                                    .Op("Resume", &PauseScreen::Resume)
                                    .Build();
  return info;
}

void PauseScreen::Enabled() {
  ObjectRef p = panel;
  // The listener holds its own copy of the reference and not this component, so assigning panel
  // later does not change what it shows until Enabled runs again.
  listener_ = engine().AddPauseListener([p](bool paused) {
    if (SceneObject* o = p.Get()) o->SetActive(paused);
  });
  // Covers a screen that becomes live while the engine is already paused.
  if (SceneObject* o = panel.Get()) o->SetActive(engine().paused());
}

void PauseScreen::Disabled() {
  engine().RemovePauseListener(listener_);
  listener_ = -1;
}

void PauseScreen::Resume() { engine().Resume(); }

void RegisterFeelClasses(ClassRegistry& registry) {
  registry.Add(Music::Info());
  registry.Add(AudioSettings::Info());
  registry.Add(PauseScreen::Info());
}

}  // namespace bd
