#include "platform/audio/FeelComponents.h"

#include <cmath>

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
  return !p.HasKey(key) || p.GetInt(key) != 0;
}

void AudioSettings::Toggle(std::string_view key) {
  const bool on = !Get(key);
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
  engine().analytics().SetSharing(Get(kShareUsageDataKey));
}

void AudioSettings::Refresh() {
  auto show = [this](const ObjectRef& label, const char* what, std::string_view key) {
    if (SceneObject* o = label.Get()) {
      if (Label* l = o->TryGet<Label>()) l->text = std::string(what) + (Get(key) ? " ON" : " OFF");
    }
  };
  show(soundLabel, "SOUND", FeelSettings::kSound);
  show(musicLabel, "MUSIC", FeelSettings::kMusic);
  show(hapticsLabel, "VIBRATION", FeelSettings::kHaptics);
}

// DragHint -------------------------------------------------------------------------------------

const ClassInfo& DragHint::Info() {
  static const ClassInfo info = ClassBuilder<DragHint>("DragHint")
                                    .Field("hand", &DragHint::hand)
                                    .Field("key", &DragHint::key)
                                    .Field("amplitude", &DragHint::amplitude)
                                    .Field("period", &DragHint::period)
                                    .Build();
  return info;
}

void DragHint::Started() {
  SceneObject& moved = hand.Get() ? *hand.Get() : object();
  baseX_ = moved.localPosition().x;
  if (engine().prefs().GetInt(key) != 0) moved.SetActive(false);
}

void DragHint::Frame() {
  clock_ += time().deltaTime();
  const float p = period > 0 ? period : 1.0f;
  SceneObject& moved = hand.Get() ? *hand.Get() : object();
  Vec3 pos = moved.localPosition();
  // Eased there and back, like a finger dragging the runner from side to side.
  pos.x = baseX_ + amplitude * std::sin(clock_ * 2 * 3.14159265f / p);
  moved.SetLocalPosition(pos);
}

// RunStartWatch --------------------------------------------------------------------------------

const ClassInfo& RunStartWatch::Info() {
  static const ClassInfo info = ClassBuilder<RunStartWatch>("RunStartWatch")
                                    .Field("runner", &RunStartWatch::runner)
                                    .Field("hide", &RunStartWatch::hide)
                                    .Field("key", &RunStartWatch::key)
                                    .Field("cover", &RunStartWatch::cover)
                                    .Field("underCover", &RunStartWatch::underCover)
                                    .Build();
  return info;
}

void RunStartWatch::Started() {
  if (SceneObject* r = runner.Get()) startZ_ = r->position().z;
}

void RunStartWatch::Frame() {
  if (done_) return;
  SceneObject* r = runner.Get();
  if (r && r->position().z >= startZ_ + 0.5f) {
    done_ = true;
    if (!key.empty() && engine().prefs().GetInt(key) == 0) engine().prefs().SetInt(key, 1);
    for (const ObjectRef& h : hide) {
      if (SceneObject* o = h.Get()) o->SetActive(false);
    }
    return;
  }
  const SceneObject* c = cover.Get();
  const bool covered = c && c->ActiveInHierarchy();
  for (const ObjectRef& u : underCover) {
    SceneObject* o = u.Get();
    if (o && o->activeSelf() == covered) o->SetActive(!covered);
  }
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
  listener_ = engine().AddPauseListener([p](bool paused) {
    if (SceneObject* o = p.Get()) o->SetActive(paused);
  });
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
  registry.Add(DragHint::Info());
  registry.Add(RunStartWatch::Info());
  registry.Add(PauseScreen::Info());
}

}  // namespace bd
