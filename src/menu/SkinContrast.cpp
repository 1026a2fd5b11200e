/*
 * Repaints a skin's parts when the body's colour changes. Frame reads that colour, Pick chooses
 * one to set against it using Distance, and each part's material gets the result. painted_ and
 * lastBody_ remember the last colour handled, so changing only colors, shades or parts later does
 * not repaint.
 */
#include "menu/SkinContrast.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"

namespace game {

const bd::ClassInfo& SkinContrast::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<SkinContrast>("SkinContrast")
                                        .Field("against", &SkinContrast::against)
                                        .Field("parts", &SkinContrast::parts)
                                        .Field("shades", &SkinContrast::shades)
                                        .Field("colors", &SkinContrast::colors)
                                        .Field("minDistance", &SkinContrast::minDistance)
                                        .Build();
  return info;
}

// These checks only log; Frame does nothing without a body or colours and skips a part that has no
// renderer.
void SkinContrast::Started() {
  // What the scene got wrong shows once, by name, rather than as a skin that never changes.
  const std::string where = "SkinContrast on " + object().Path() + ": ";
  if (!against.Get() || !against->TryGet<bd::Renderer>()) bd::Log::Write(where + "\"against\" has no renderer to read the body's colour from");
  if (colors.empty()) bd::Log::Write(where + "no colors to choose from");
  for (const bd::ObjectRef& part : parts) {
    if (!part.Get() || !part->TryGet<bd::Renderer>()) {
      bd::Log::Write(where + "part " + (part.Get() ? part->Path() : std::string("(none)")) + " has no renderer");
    }
  }
  Frame();
}

float SkinContrast::Distance(bd::Rgba a, bd::Rgba b) {
  // The mean red, 0..255, shifts weight between red and blue: each runs from 2 to about 3, one
  // rising as the other falls, while green stays at 4. Black against white gives a mean of 127.5
  // and about 765. Alpha is ignored.
  const float r = (a.r + b.r) * 0.5f * 255;
  const float dr = (a.r - b.r) * 255, dg = (a.g - b.g) * 255, db = (a.b - b.b) * 255;
  return std::sqrt((2 + r / 256) * dr * dr + 4 * dg * dg + (2 + (255 - r) / 256) * db * db);
}

bd::Rgba SkinContrast::Pick(bd::Rgba body) const {
  if (colors.empty()) return body;
  const bd::Rgba* best = &colors.front();
  // Starts below any distance, so the first colour is always taken. If the distances are 90, 140
  // and 120 with a minimum of 150, the second colour is returned; a tie keeps the earlier one.
  float bestDistance = -1;
  for (const bd::Rgba& c : colors) {
    const float d = Distance(c, body);
    if (d >= minDistance) return c;
    if (d > bestDistance) best = &c, bestDistance = d;
  }
  return *best;
}

void SkinContrast::Frame() {
  const bd::SceneObject* body = against.Get();
  const bd::Renderer* bodyRenderer = body ? body->TryGet<bd::Renderer>() : nullptr;
  if (!bodyRenderer || colors.empty()) return;
  const bd::Rgba now = bodyRenderer->sharedMaterial().color();
  if (painted_ && now == lastBody_) return;  // the body changes colour only at gates
  // Needed beside lastBody_, whose initial value could equal the body's real colour and suppress
  // the first painting.
  painted_ = true;
  lastBody_ = now;
  const bd::Rgba c = Pick(now);
  for (size_t i = 0; i < parts.size(); ++i) {
    bd::SceneObject* part = parts[i].Get();
    bd::Renderer* r = part ? part->TryGet<bd::Renderer>() : nullptr;
    if (!r) continue;
    // A shade of 0.5 halves red, green and blue but leaves alpha as it is.
    const float s = i < shades.size() ? shades[i] : 1.0f;
    r->material().SetColor({c.r * s, c.g * s, c.b * s, c.a});
  }
}

}  // namespace game
