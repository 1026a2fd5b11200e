/*
 * Redraws a settings switch from the stored choice every frame. Frame asks on() and passes the
 * answer to whichever of the button, track, knob and mark are present. No state is kept here and
 * the setting is only read, so changing it is left to other code.
 */
#include "menu/SwitchLook.h"

#include "platform/analytics/Analytics.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace game {

const bd::ClassInfo& SwitchLook::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<SwitchLook>("SwitchLook")
                                        .Field("key", &SwitchLook::key)
                                        .Field("track", &SwitchLook::track)
                                        .Field("knob", &SwitchLook::knob)
                                        .Field("offMark", &SwitchLook::offMark)
                                        .Field("knobTravel", &SwitchLook::knobTravel)
                                        .Field("onColor", &SwitchLook::onColor)
                                        .Field("offColor", &SwitchLook::offColor)
                                        .Field("trackOn", &SwitchLook::trackOn)
                                        .Field("trackOff", &SwitchLook::trackOff)
                                        .Build();
  return info;
}

// An unknown key is only logged, and the switch is still drawn. A new setting has to be added both
// to this test and to the list in the message.
void SwitchLook::Started() {
  // A misspelt key would read as "on" for ever: say so once.
  if (key != bd::FeelSettings::kSound && key != bd::FeelSettings::kMusic && key != bd::FeelSettings::kHaptics &&
      key != bd::kShareUsageDataKey) {
    bd::Log::Write("SwitchLook on " + object().Path() + ": no setting \"" + key +
                   "\" (Sound, Music, Haptics, ShareUsageData)");
  }
  Frame();
}

bool SwitchLook::on() {
  // Read the way the settings panel reads it: the audio system's copy when there is one.
  if (bd::AudioSystem* a = bd::AudioSystem::Of(engine())) return a->setting(key);
  bd::Prefs& p = engine().prefs();
  // The key is looked for first because a missing one means on while a stored 0 means off; any
  // other number is on.
  return !p.HasKey(key) || p.GetInt(key) != 0;
}

void SwitchLook::Frame() {
  const bool now = on();
  if (auto* b = object().TryGet<bd::Button>()) {
    const bd::Rgba c = now ? onColor : offColor;
    b->color = c;
    // A fifth darker with the same alpha: a green of 170 becomes 136 while pressed.
    b->pressedColor = {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a};
  }
  if (bd::SceneObject* t = track.Get()) {
    if (auto* img = t->TryGet<bd::Image>()) img->color = now ? trackOn : trackOff;
    if (bd::SceneObject* k = knob.Get()) {
      const bd::Vec3 at = t->localPosition();
      // Placed from the track's local position, so knob and track need the same parent. With the
      // track at x = 100 and a travel of 34 the knob stands at 134 or 66; it keeps its own z.
      k->SetLocalPosition({at.x + (now ? knobTravel : -knobTravel), at.y, k->localPosition().z});
    }
  }
  if (bd::SceneObject* m = offMark.Get()) m->SetActive(!now);
}

}  // namespace game
