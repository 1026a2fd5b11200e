/*
 * Draws the level's colours from a shrinking palette and spreads them over the scene by tag.
 * test() fills the colour fields, which ApplyColor and the colour switches read later, so it has
 * to run before them. The free functions find their targets by tag at the moment of the call, so
 * objects created afterwards are not affected.
 */
#include "level/colorMat.h"

#include <algorithm>

#include "level/MultColor.h"
#include "platform/core/Errors.h"
#include "platform/core/Random.h"
#include "platform/scene/Scene.h"
#include "progress/levelPlayer.h"

namespace game {

namespace {

// Drops one match at most, so a colour listed twice in the palette can still be drawn a second
// time.
void RemoveFirst(std::vector<bd::Rgba>& list, bd::Rgba c) {
  // Exact comparison: a palette entry one step away from the sky stays in.
  auto it = std::find(list.begin(), list.end(), c);
  if (it != list.end()) list.erase(it);
}

}  // namespace

const bd::ClassInfo& colorMat::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<colorMat>("colorMat")
                                        .Field("currentColor", &colorMat::currentColor)
                                        .Field("color", &colorMat::color)
                                        .Field("badbille", &colorMat::badbille)
                                        .Field("badbille1", &colorMat::badbille1)
                                        .Field("batcolor1", &colorMat::batcolor1)
                                        .Field("dead", &colorMat::dead)
                                        .Field("billeplat1", &colorMat::billeplat1)
                                        .Field("billeplat2", &colorMat::billeplat2)
                                        .Field("billeplat3", &colorMat::billeplat3)
                                        .Field("billeplat4", &colorMat::billeplat4)
                                        .Field("batfond", &colorMat::batfond)
                                        .Field("Mult", &colorMat::Mult)
                                        .Field("LevelP", &colorMat::LevelP)
                                        .Field("EcolorList", &colorMat::EcolorList)
                                        .Field("EcolorList2", &colorMat::EcolorList2)
                                        .Op("test", &colorMat::test)
                                        .Op("ApplyColor", &colorMat::ApplyColor)
                                        .Op("ColorCube", &colorMat::ColorCube)
                                        .Build();
  return info;
}

void colorMat::test() {
  batcolor1 = kSky;
  // The sky leaves the palette before the first draw, so that no ball or label blends into the
  // background.
  RemoveFirst(EcolorList, batcolor1);
  color = Draw(true);
  badbille = Draw(true);
  badbille1 = Draw(true);
  // The fourth draw needs an entry left after three were taken, so the palette must hold at least
  // four besides the sky. The default five leave two to choose from here.
  dead = Draw(false);

  scene().settings().fogColor = batcolor1;
  bd::Camera* main = bd::Camera::Main(scene());
  // By now the colours are drawn and the fog is set, but the labels are neither painted nor
  // hidden.
  if (!main) throw bd::PlatformError::MissingReference("MainCamera");
  main->backgroundColor = batcolor1;

  Mult->Get<MultColor>().PaintMult(color);
  object().Get<levelPlayer>().PaintLevel(dead);
  Mult->SetActive(false);
  LevelP->SetActive(false);
}

void colorMat::ApplyColor() {
  bd::Scene& s = scene();
  PaintTag(s, "bille", color);
  PaintTag(s, "badbille", badbille);
  PaintTag(s, "badbille1", badbille1);
  // A red byte of 110 in the main colour becomes 99 on the runner's body.
  PaintTag(s, "stickcolor", bd::Rgba::Lerp(color, bd::Rgba::Black(), kStickDarken));
}

// The entry is copied before the removal, which would otherwise invalidate it.
bd::Rgba colorMat::Draw(bool take) {
  const int index = bd::Random::Range(0, int(EcolorList.size()));
  const bd::Rgba c = bd::At(EcolorList, index, "EcolorList");
  if (take) RemoveFirst(EcolorList, c);
  return c;
}

void PaintTag(bd::Scene& scene, std::string_view tag, bd::Rgba color) {
  for (bd::SceneObject* o : scene.FindAllWithTag(tag)) {
    o->Get<bd::Renderer>().material().SetColor("_Color", color);
  }
}

// Objects that already carry `to` are left alone and merge with the newcomers. When one call's
// `to` is another's `from`, the order of the calls decides which objects move twice.
void RetagAll(bd::Scene& scene, std::string_view from, std::string_view to) {
  for (bd::SceneObject* o : scene.FindAllWithTag(from)) o->SetTag(to);
}

// Lightens where ApplyColor darkens: a red byte of 110 gives about 124 on the body and 117 on the
// rollers, so switching back to the main colour does not restore the starting shade of 99.
void PaintSwitched(bd::Scene& scene, bd::Rgba c) {
  PaintTag(scene, "stickcolor", bd::Rgba::Lerp(c, bd::Rgba::White(), 0.1f));
  PaintTag(scene, "rouleaucolor", bd::Rgba::Lerp(c, bd::Rgba::White(), 0.05f));
}

}  // namespace game
