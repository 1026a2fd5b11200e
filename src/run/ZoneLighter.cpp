#include "run/ZoneLighter.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Time.h"
#include "platform/machine/Machine.h"
#include "platform/scene/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Value.h"
#include "platform/text/Label.h"

namespace game {

namespace {

constexpr int kMaxZones = 100;

bd::SceneObject* ChildNamed(const bd::SceneObject& parent, const std::string& name) {
  for (bd::SceneObject* c : parent.children()) {
    if (c->name() == name) return c;
  }
  return nullptr;
}

std::string Formatted(const std::string& format, int n) {
  std::string out = format;
  const size_t at = out.find("{}");
  if (at != std::string::npos) out.replace(at, 2, std::to_string(n));
  return out;
}

}  // namespace

const bd::ClassInfo& ZoneLighter::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<ZoneLighter>("ZoneLighter")
                                        .Field("flow", &ZoneLighter::flow)
                                        .Field("variable", &ZoneLighter::variable)
                                        .Field("segmentTag", &ZoneLighter::segmentTag)
                                        .Field("start", &ZoneLighter::start)
                                        .Field("length", &ZoneLighter::length)
                                        .Field("count", &ZoneLighter::count)
                                        .Field("format", &ZoneLighter::format)
                                        .Field("dim", &ZoneLighter::dim)
                                        .Field("glow", &ZoneLighter::glow)
                                        .Field("pulse", &ZoneLighter::pulse)
                                        .Field("pulseSeconds", &ZoneLighter::pulseSeconds)
                                        .Field("sound", &ZoneLighter::sound)
                                        .Field("pitchStep", &ZoneLighter::pitchStep)
                                        .ReadOnly("lit", &ZoneLighter::lit)
                                        .Op("HideLabels", &ZoneLighter::HideLabels)
                                        .Build();
  return info;
}

void ZoneLighter::Enabled() {
  // The final segment is built at the level's start, after this label wakes: the zones are
  // looked up on the first frame the label shows.
  zones_.clear();
  lit = 0;
  pulsed_ = -1;
  pulseLeft_ = 0;
  broken_ = false;
  found_ = false;
}

void ZoneLighter::FindZones() {
  bd::SceneObject* segment = scene().FindWithTag(segmentTag);
  if (!segment) throw bd::PlatformError::MissingReference("object tagged " + segmentTag);
  segmentZ_ = segment->position().z;
  // A run-out has a handful of zones; a wild count in a scene must not stall the kick.
  const int n = std::clamp(count, 1, kMaxZones);
  for (int k = 1; k <= n; ++k) {
    Zone z;
    z.plane = ChildNamed(*segment, "Zone" + std::to_string(k));
    z.label = ChildNamed(*segment, "ZoneLabel" + std::to_string(k));
    if (z.plane) z.color = z.plane->Get<bd::Renderer>().material().color();
    zones_.push_back(z);
  }
  for (size_t i = 0; i < zones_.size(); ++i) Paint(i, 0);
  if (bd::Label* l = object().TryGet<bd::Label>()) l->text = Formatted(format, 1);
  found_ = true;
}

void ZoneLighter::Frame() {
  if (broken_) return;  // told once, when the label showed
  if (!found_) {
    broken_ = true;
    if (!flow) throw bd::PlatformError::MissingReference("flow");
    (void)flow->Get<bd::Machine>().GetFloat(variable);  // a misnamed variable is told here, once
    FindZones();
    broken_ = false;
  }
  if (pulseLeft_ > 0) {
    pulseLeft_ = std::max(0.0f, pulseLeft_ - time().deltaTime());
    const float s = 1 + (pulse - 1) * (pulseLeft_ / pulseSeconds);
    if (bd::SceneObject* l = zones_[size_t(pulsed_)].label.Get()) l->SetLocalScale({s, s, s});
    Paint(size_t(pulsed_), pulseLeft_ / pulseSeconds);
  }
  const bd::Machine& run = flow->Get<bd::Machine>();
  const int reached = ZoneAt(run.GetFloat(variable));
  if (reached != lit) Light(reached);
}

void ZoneLighter::HideLabels() {
  for (const Zone& z : zones_) {
    if (bd::SceneObject* l = z.label.Get()) l->SetActive(false);
  }
}

int ZoneLighter::ZoneAt(float z) const {
  const float into = z - segmentZ_ - start;
  if (into < 0) return 0;
  if (length <= 0) return int(zones_.size());
  return int(std::min<float>(float(zones_.size()), std::floor(into / length) + 1));
}

void ZoneLighter::Light(int zones) {
  const bool further = zones > lit;
  lit = zones;
  for (size_t i = 0; i < zones_.size(); ++i) Paint(i, 0);
  if (bd::Label* l = object().TryGet<bd::Label>()) l->text = Formatted(format, std::max(1, lit));
  if (!further) return;
  // The front cube entered a zone: it flashes, and the multiplier and the zone's label pop.
  object().Send("Play", bd::Value(std::string("pop")));
  if (pulsed_ >= 0) {
    if (bd::SceneObject* l = zones_[size_t(pulsed_)].label.Get()) l->SetLocalScale({1, 1, 1});
    Paint(size_t(pulsed_), 0);
  }
  pulsed_ = lit - 1;
  pulseLeft_ = pulseSeconds;
  if (bd::SceneObject* l = zones_[size_t(pulsed_)].label.Get()) l->SetLocalScale({pulse, pulse, pulse});
  Paint(size_t(pulsed_), 1);
  // A note per zone, each a little higher: the throw is heard climbing the multiplier.
  if (!sound.empty() && !bd::PlayNamedSound(engine(), sound, 1 + pitchStep * float(lit - 1))) {
    const std::string bad = sound;
    sound.clear();
    throw bd::PlatformError::MissingReference("sound \"" + bad + "\"");
  }
}

void ZoneLighter::Paint(size_t i, float flash) {
  bd::SceneObject* plane = zones_[i].plane.Get();
  if (!plane) return;
  // Unlit zones wait in shadow; a lit one shows its own colour, flashing white as it is reached.
  const bd::Rgba c = zones_[i].color;
  const float k = int(i) < lit ? 1 : dim;
  const float w = flash * glow;
  plane->Get<bd::Renderer>().material().SetColor(
      {c.r * k + (1 - c.r * k) * w, c.g * k + (1 - c.g * k) * w, c.b * k + (1 - c.b * k) * w, c.a});
}

}  // namespace game
