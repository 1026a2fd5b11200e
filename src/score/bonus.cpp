/*
 * Places a label above its spawn point, then on each physics step lowers it, copies the tagged
 * object's z and passes the label to the shared fade helper. Created has to run first, since it
 * fills the label, colour and object that PhysicsStep uses; Started only schedules the removal.
 */
#include "score/bonus.h"

#include "platform/core/Time.h"
#include "platform/scene/Scene.h"
#include "score/Feedback.h"

namespace game {

namespace {
constexpr double kLifeSeconds = 1;
constexpr float kSpawnHeight = 3;
constexpr float kSinkPerStep = 0.08f;
constexpr float kFadePerSecond = 3;
}  // namespace

const bd::ClassInfo& bonus::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<bonus>("bonus")
                                        .Field("textColor", &bonus::textColor)
                                        .Field("disappearTimer", &bonus::disappearTimer)
                                        .Field("Stickman", &bonus::Stickman)
                                        .Build();
  return info;
}

void bonus::Created() {
  text = object().TryGet<bd::Label>();
  textColor = text->color;
  // Replaces whatever the field held, and must come before its z is read below.
  Stickman = scene().FindWithTag("GameController");
  const bd::Vec3 p = object().position();
  object().SetPosition({p.x, p.y + kSpawnHeight, Stickman->position().z});
}

void bonus::Started() { scene().Destroy(object(), kLifeSeconds); }

void bonus::PhysicsStep() {
  const bd::Vec3 p = object().position();
  object().SetPosition({p.x, p.y - kSinkPerStep, Stickman->position().z});
  FadeStep(*text, textColor, disappearTimer, kFadePerSecond, time().deltaTime());
}

}  // namespace game
