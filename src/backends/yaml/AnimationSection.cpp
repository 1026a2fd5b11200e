/*
 * Reads the "animations" section into the AnimationLibrary kept in the description's extensions,
 * then checks the Animator components against it. Reading goes down from ReadSection through
 * ReadState to ReadTrack, and what is wrong goes to ParseErrors so that reading can carry on with
 * the next entry. CheckScene works on the description instead: it walks objects and templates with
 * their children and looks up the controller and states each Animator names. The two halves share
 * nothing but the library, so the section has to be read before the check runs.
 */
#include "backends/yaml/AnimationSection.h"

#include "backends/yaml/YamlTree.h"

#include <memory>
#include <string>
#include <vector>

#include "backends/yaml/SceneSections.h"
#include "platform/core/ParseNumber.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"

namespace bd {

namespace {

struct PropertyName {
  // The key as written in the scene file; ReadState compares it with the whole text of the key.
  const char* name;
  AnimatedProperty property;
  // ReadTrack wants one number more than this in each key: 4 for scale, 2 for alpha.
  size_t values;  // numbers after the time in each key
};

// A property added here is accepted by ReadState at once, but its error text lists the names by
// hand, and ReadTrack has room for three values at most.
constexpr PropertyName kProperties[] = {
    {"scale", AnimatedProperty::Scale, 3},
    {"position", AnimatedProperty::Position, 3},
    {"rotation", AnimatedProperty::Rotation, 3},
    {"alpha", AnimatedProperty::Alpha, 1},
};

// Lists and maps are refused before Scalar() is asked for, so a nested list inside a key ends up
// as an ordinary "must be" error.
bool ReadNumber(const yaml::Node& n, float& out) {
  if (!n.IsScalar()) return false;
  return ParseNumber(n.Scalar(), out);
}

// keys: [[time, v...], ...] with times that increase.
bool ReadTrack(const yaml::Node& node, const PropertyName& prop, AnimationTrack& track, ParseErrors& errors) {
  const std::string shape = prop.values == 1 ? "[time, value]" : "[time, x, y, z]";
  if (!node.IsSequence() || node.size() == 0) {
    errors.Add(node, std::string(prop.name) + " is a list of keys, each " + shape);
    return false;
  }
  track.property = prop.property;
  for (const yaml::Node& k : node) {
    // Zeros fill what a one-value property leaves out: the alpha key [0.5, 1] has size 2 and
    // becomes {0.5, 1, 0, 0}. The size test on the next line keeps the loop within these four
    // slots.
    float v[4] = {0, 0, 0, 0};
    bool ok = k.IsSequence() && k.size() == prop.values + 1;
    for (size_t i = 0; ok && i < k.size(); ++i) ok = ReadNumber(k[i], v[i]);
    if (!ok) {
      errors.Add(k, std::string("a key of ") + prop.name + " must be " + shape);
      return false;
    }
    // Times must strictly increase: after a key at 0.5, another at 0.5 is refused just as one at
    // 0.4 is. The first key need not be at 0.
    if (v[0] < 0 || (!track.keys.empty() && v[0] <= track.keys.back().time)) {
      errors.Add(k, std::string("key times of ") + prop.name + " must start at 0 or later and increase");
      return false;
    }
    track.keys.push_back({v[0], {v[1], v[2], v[3]}});
  }
  return true;
}

void ReadState(const std::string& name, const yaml::Node& node, AnimationClip& clip, ParseErrors& errors) {
  if (!node.IsMap()) {
    errors.Add(node, "animation state \"" + name + "\" is a map of loop and property keys");
    return;
  }
  for (const auto& kv : node) {
    const std::string key = kv.first.Scalar();
    if (key == "loop") {
      if (!kv.second.IsScalar() || (kv.second.Scalar() != "true" && kv.second.Scalar() != "false")) {
        errors.Add(kv.second, "loop must be true or false");
      } else {
        clip.loop = kv.second.Scalar() == "true";
      }
      // "loop" is not in kProperties, so without this it would go on to be reported as an unknown
      // property.
      continue;
    }
    const PropertyName* prop = nullptr;
    for (const PropertyName& p : kProperties) {
      if (key == p.name) prop = &p;
    }
    if (!prop) {
      errors.Add(kv.first, "animation state \"" + name + "\": unknown property \"" + key +
                               "\" (scale, position, rotation, alpha or loop)");
      continue;
    }
    // The track is built apart from the clip, so one that fails halfway leaves no partial keys
    // behind in clip.tracks.
    AnimationTrack track;
    if (ReadTrack(kv.second, *prop, track, errors)) clip.tracks.push_back(std::move(track));
  }
}

void ReadSection(const yaml::Node& section, SceneDesc& desc, ParseErrors& errors) {
  if (!section.IsMap()) {
    errors.Add(section, "animations is a map from controller name to its states");
    return;
  }
  // Several files may each bring controllers: they go into one library. The library is only
  // ever written here, while the description is still being built.
  auto& slot = desc.extensions[AnimationLibrary::kSection];
  // The first section to arrive makes the library; later ones find the slot filled and add to it.
  if (!slot) slot = std::make_shared<AnimationLibrary>();
  auto& library = *const_cast<AnimationLibrary*>(static_cast<const AnimationLibrary*>(slot.get()));
  for (const auto& c : section) {
    const std::string controllerName = c.first.Scalar();
    // Tested before the operator[] below, which would quietly hand back the first controller and
    // mix the states of both.
    if (library.controllers.count(controllerName)) {
      errors.Add(c.first, "a second animation controller named \"" + controllerName + "\"");
      continue;
    }
    if (!c.second.IsMap() || c.second.size() == 0) {
      errors.Add(c.second, "animation controller \"" + controllerName + "\" is a map from state name to state");
      continue;
    }
    AnimationController& controller = library.controllers[controllerName];
    for (const auto& s : c.second) {
      ReadState(s.first.Scalar(), s.second, controller.states[s.first.Scalar()], errors);
    }
  }
}

// Null means the scene does not set the field, which callers treat differently from a field set to
// an empty text.
const FieldDesc* FindField(const ComponentDesc& c, const char* name) {
  for (const FieldDesc& f : c.fields) {
    if (f.field && f.field->name == name) return &f;
  }
  return nullptr;
}

void CheckAnimators(const ObjectDesc& o, const AnimationLibrary* library, ParseErrors& errors) {
  for (const ComponentDesc& c : o.components) {
    // Classes are told apart by the address of their one Info object, not by name.
    if (c.cls != &Animator::Info()) continue;
    const FieldDesc* controllerField = FindField(c, "controller");
    const std::string controllerName =
        controllerField ? std::get<std::string>(controllerField->value) : std::string();
    // An Animator with no controller field looks up the empty name, and a missing library counts
    // as not found; both end in the error below.
    const AnimationController* controller = library ? library->Find(controllerName) : nullptr;
    if (!controller) {
      // Points at the field when there is one, otherwise at the component, so the error always has
      // a place.
      errors.Add(controllerField ? controllerField->loc : c.loc,
                 "Animator on " + o.name + ": no animation controller \"" + controllerName +
                     "\" in the animations section");
      continue;
    }
    for (const char* stateField : {"entryState", "state"}) {
      const FieldDesc* f = FindField(c, stateField);
      if (!f) continue;
      const std::string& s = std::get<std::string>(f->value);
      // An empty state name is let through; only a name that is given has to exist.
      if (!s.empty() && !controller->states.count(s)) {
        errors.Add(f->loc, "Animator on " + o.name + ": controller \"" + controllerName + "\" has no state \"" +
                               s + "\"");
      }
    }
  }
  for (const ObjectDesc& child : o.children) CheckAnimators(child, library, errors);
}

void CheckScene(const SceneDesc& desc, ParseErrors& errors) {
  const AnimationLibrary* library = AnimationLibrary::Of(desc);
  for (const ObjectDesc& o : desc.objects) CheckAnimators(o, library, errors);
  // Templates are checked as well, so a bad name is found even when no object in the scene uses
  // the template.
  for (const auto& [name, t] : desc.templates) CheckAnimators(t, library, errors);
}

}  // namespace

void RegisterAnimationSection(SceneSections& sections) {
  sections.AddSection(AnimationLibrary::kSection, ReadSection);
  sections.AddCheck(AnimationLibrary::kSection, CheckScene);
}

}  // namespace bd
