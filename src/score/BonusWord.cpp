/*
 * Picks a word at creation, holds it still until a delayed routine sets updateOn, then lifts and
 * fades it on physics steps. The routine and the container's timed destruction both start in
 * Started.
 */
#include "score/BonusWord.h"

#include "platform/core/Time.h"
#include "platform/core/Random.h"
#include "platform/scene/Scene.h"
#include "score/Feedback.h"

namespace game {

namespace {
constexpr double kStillSeconds = 0.45;
constexpr double kLifeSeconds = 0.9;
constexpr float kRisePerStep = 4;  // canvas units
constexpr float kFadePerSecond = 1.7f;
}  // namespace

const bd::ClassInfo& BonusWord::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<BonusWord>("BonusWord")
                                        .Field("textColor", &BonusWord::textColor)
                                        .Field("disappearTimer", &BonusWord::disappearTimer)
                                        .Field("player", &BonusWord::player)
                                        .Field("updateOn", &BonusWord::updateOn)
                                        .Build();
  return info;
}

void BonusWord::Created() {
  text = object().TryGet<bd::Label>();
  textColor = text->color;
  // Range leaves out its upper bound, so it draws 1 to 5 and the index runs from 0 to 4.
  text->text = kWords[bd::Random::Range(1, 6) - 1];
}

void BonusWord::Started() {
  // The word goes with its container; a word without one is never scheduled and never moves.
  bd::SceneObject* container = object().parent();
  if (!container) throw bd::PlatformError::MissingReference("parent of " + object().name());
  scene().Destroy(*container, kLifeSeconds);
  player = scene().FindWithTag("Player");
  updateOn = false;
  StartRoutine("Wait", kStillSeconds, [this] { updateOn = true; });
}

void BonusWord::PhysicsStep() {
  // The fade delay does not run down during the wait either. With disappearTimer at 0, about 0.45
  // s of fading remains, which takes off 0.765 alpha before the container goes.
  if (!updateOn) return;
  const bd::Vec3 p = object().position();
  object().SetPosition({p.x, p.y + kRisePerStep, player->position().z});
  FadeStep(*text, textColor, disappearTimer, kFadePerSecond, time().deltaTime());
}

}  // namespace game
