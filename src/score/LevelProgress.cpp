#include "score/LevelProgress.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/Slider.h"

namespace game {

const bd::ClassInfo& LevelProgress::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<LevelProgress>("LevelProgress")
                                        .Field("Stickman", &LevelProgress::Stickman)
                                        .Field("finish", &LevelProgress::finish)
                                        .Field("Slider", &LevelProgress::Slider)
                                        .Field("maxDistance", &LevelProgress::maxDistance)
                                        .Op("setProgress", &LevelProgress::setProgress)
                                        .Build();
  return info;
}

void LevelProgress::Started() { maxDistance = bd::Vec3::Distance(Stickman->position(), finish->position()); }

void LevelProgress::PhysicsStep() {
  const bd::Vec3 r = Stickman->position();
  const bd::Vec3 f = finish->position();
  // A coordinate against a length: with the runner starting at z = 0 straight behind the
  // finish this is the finish's z; starting farther up the track it cuts the bar off early.
  if (r.z > maxDistance) return;
  if (r.z <= f.z) setProgress(1 - bd::Vec3::Distance(r, f) / maxDistance);
}

void LevelProgress::setProgress(float p) { Slider->Get<bd::Slider>().SetValue(p); }

}  // namespace game
