#include "level/LevelDress.h"

#include "level/LevelPlan.h"
#include "level/colorMat.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"

namespace game {

const bd::ClassInfo& LevelDress::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<LevelDress>("LevelDress", kOrder)
                                        .Field("decorFrom", &LevelDress::decorFrom)
                                        .Field("decorTo", &LevelDress::decorTo)
                                        .Field("decorSpacing", &LevelDress::decorSpacing)
                                        .Field("decorX", &LevelDress::decorX)
                                        .Build();
  return info;
}

void LevelDress::Started() {
  const LevelPlan& plan = object().Get<LevelPlan>();
  if (const LevelTheme* theme = plan.theme()) Apply(*theme);
}

void LevelDress::Apply(const LevelTheme& theme) {
  bd::Scene& s = scene();
  // Fog in the sky's own colour: far things fade into the sky, and the renderer may skip what
  // lies wholly past the fog.
  s.settings().fogColor = theme.sky;
  if (bd::Camera* main = bd::Camera::Main(s)) main->backgroundColor = theme.sky;
  PaintTag(s, "trackslab", theme.slab);
  PaintTag(s, "trackrail", theme.rail);
  PaintTag(s, "scenery", theme.far);
  if (theme.decor.empty() || decorSpacing <= 0) return;
  // Laid without a draw: the look never moves the layout's stream.
  int i = 0;
  for (float z = decorFrom; z <= decorTo; z += decorSpacing, ++i) {
    const bd::TemplateRef& t = theme.decor[size_t(i) % theme.decor.size()];
    bd::SceneObject& d = s.Instantiate(t, &object());
    bd::Vec3 p = d.localPosition();
    const float side = (i % 2 == 0) ? -1.0f : 1.0f;
    d.SetLocalPosition({side * (decorX + p.x), p.y, z + p.z});
  }
}

}  // namespace game
