/*
 * Checks sound and vibration settings in a loaded scene, so that mistakes are reported with their
 * location. CheckScene sends the state machines' actions to CheckActions and walks the object
 * trees, templates included, with CheckButtons. Both test sound names against the same sound list
 * and add to one ParseErrors without changing the scene.
 */
#include "backends/yaml/FeelCheck.h"

#include <fmt/format.h>

#include "backends/yaml/SceneSections.h"
#include "platform/audio/Sounds.h"
#include "platform/FeelActions.h"
#include "platform/machine/MachineDef.h"

namespace bd {

namespace {

std::string UnknownSound(const std::string& name) {
  return fmt::format("no sound \"{}\" (there are: {})", name, SoundNameList());
}

void CheckRange(const ParamDesc& p, const char* action, float lo, float hi, ParseErrors& errors) {
  const float* f = std::get_if<float>(&p.literal);
  if (p.mode != ParamDesc::Mode::Literal || !f) return;  // a variable is checked where it is used
  // Both bounds are allowed. The negated form also catches NaN, for which each comparison is
  // false; *f < lo || *f > hi would let it through.
  if (!(*f >= lo && *f <= hi)) {
    errors.Add(p.loc, fmt::format("{}.{} must be between {} and {}, not {}", action, p.param->name, lo, hi, *f));
  }
}

void CheckActions(const MachineDefs& defs, ParseErrors& errors) {
  for (const auto& [name, m] : defs.machines) {
    for (const StateDef& s : m.states) {
      for (const ActionDef& a : s.actions) {
        if (a.cls == &PlaySoundAction()) {
          // Stays false when no parameter is called sound; the error then points at the action, as
          // there is no parameter to point at.
          bool named = false;
          for (const ParamDesc& p : a.params) {
            const std::string& n = p.param->name;
            if (n == "sound") {
              named = true;
              const std::string& sound = std::get<std::string>(p.literal);
              // "music" is refused here even if FindSound knows it.
              if (FindSound(sound) < 0 || sound == "music") errors.Add(p.loc, "PlaySound: " + UnknownSound(sound));
            } else if (n == "pitch") {
              CheckRange(p, "PlaySound", 0.25f, 4.0f, errors);
            } else if (n == "volume") {
              CheckRange(p, "PlaySound", 0.0f, 1.0f, errors);
            }
          }
          if (!named) errors.Add(a.loc, "PlaySound needs a sound: \"- PlaySound: {sound: pop}\"");
        } else if (a.cls == &VibrateAction()) {
          for (const ParamDesc& p : a.params) {
            if (p.param->name == "duration") CheckRange(p, "Vibrate", 0.0f, 5.0f, errors);
            if (p.param->name == "strength") CheckRange(p, "Vibrate", 0.0f, 1.0f, errors);
          }
        }
      }
    }
  }
}

void CheckButtons(const ObjectDesc& o, ParseErrors& errors) {
  for (const ComponentDesc& c : o.components) {
    if (c.cls->name != "Button") continue;
    for (const FieldDesc& f : c.fields) {
      if (f.field->name != "sound") continue;
      const std::string& sound = std::get<std::string>(f.value);
      // An empty name is accepted on a button, whereas PlaySound has to name its sound.
      if (!sound.empty() && (FindSound(sound) < 0 || sound == "music")) {
        errors.Add(f.loc, "Button on " + o.name + ": " + UnknownSound(sound));
      }
    }
  }
  for (const ObjectDesc& child : o.children) CheckButtons(child, errors);
}

void CheckScene(const SceneDesc& desc, ParseErrors& errors) {
  // A scene without state machines skips only the action checks; its buttons are still checked.
  if (const MachineDefs* defs = MachineDefs::Of(desc)) CheckActions(*defs, errors);
  for (const ObjectDesc& o : desc.objects) CheckButtons(o, errors);
  for (const auto& [name, t] : desc.templates) CheckButtons(t, errors);
}

}  // namespace

// Adds a check only: "feel" gets no section reader here.
void RegisterFeelSection(SceneSections& sections) { sections.AddCheck("feel", CheckScene); }

}  // namespace bd
