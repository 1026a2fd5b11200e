/*
 * Takes one object through burial, rise, capture and removal, with flags handing over between the
 * callbacks. Started buries it, and PhysicsStep raises it until gotoTop is set, which ends the
 * rise and lets Frame remove it after a fall. HoleGetU and HoleGetUDown only switch Touched; the
 * pull itself runs in later physics steps. Created must save Size before Enabled zeroes the scale,
 * and Started must set coll before Body or First uses it.
 */
#include "run/MoveToHole.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"

namespace game {

namespace {
constexpr float kSink = 3;
constexpr float kWakeDistance = 60;
constexpr float kRisePerStep = 0.2f;
constexpr double kSurface = -0.3;  // compared in double on the widened float
constexpr float kFirstHeight = -0.48f;
constexpr float kDrawAhead = 0.6f;
constexpr float kSharpnessGrowth = 0.025f;
// Sharpness starts at 0.08 and is never reset, so an object is drawn for at most 28 steps.
constexpr float kSharpnessLimit = 0.8f;
constexpr float kShrink = -0.0075f;
constexpr float kRemoveBelow = -2;
}  // namespace

const bd::ClassInfo& MoveToHole::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<MoveToHole>("MoveToHole")
                                        .Field("Stickman", &MoveToHole::Stickman)
                                        .Field("Hole", &MoveToHole::Hole)
                                        .ReadOnly("Size", &MoveToHole::Size)
                                        .ReadOnly("ActivateThis", &MoveToHole::ActivateThis)
                                        .ReadOnly("gotoTop", &MoveToHole::gotoTop)
                                        .ReadOnly("Touched", &MoveToHole::Touched)
                                        .ReadOnly("followSharpness", &MoveToHole::followSharpness)
                                        .Op("HoleGetU", &MoveToHole::HoleGetU)
                                        .Op("HoleGetUDown", &MoveToHole::HoleGetUDown)
                                        .Op("First", &MoveToHole::First)
                                        .Build();
  return info;
}

void MoveToHole::Created() { Size = object().localScale(); }

void MoveToHole::Enabled() {
  // Every time: an object re-enabled after its scale was restored stays at scale 0.
  object().SetLocalScale({0, 0, 0});
}

void MoveToHole::Started() {
  Stickman = scene().FindWithTag("Player");
  Hole = scene().FindWithTag("GameController");
  scaleChange = {kShrink, kShrink, kShrink};
  coll = &object().Get<bd::Collider>();
  Body().useGravity = false;
  coll->isTrigger = true;
  SetChildrenActive(false);
  const bd::Vec3 p = object().localPosition();
  object().SetLocalPosition({p.x, p.y - kSink, p.z});
}

void MoveToHole::PhysicsStep() {
  if (Touched) Draw();
  if (!gotoTop) Rise();
}

void MoveToHole::Draw() {
  followSharpness = followSharpness + kSharpnessGrowth;
  object().SetLocalScale(object().localScale() + scaleChange);
  const bd::Vec3 hole = Hole->position();
  const bd::Vec3 here = object().position();
  NewPos = {hole.x, here.y, hole.z + kDrawAhead};
  // k is the share of the gap left after this step, which ties the pull to elapsed time. With a
  // step of 1/30 s and speed 30 the exponent is 1, so the first step, at sharpness 0.105, closes
  // 10.5% of the gap.
  const float k = std::pow(1 - followSharpness, time().physicsStepTime() * speed);
  // Must come before k is used: repeated captures can push the sharpness past 1, where pow gets a
  // negative base. The step that crosses the limit still shrinks the object but does not move it.
  if (followSharpness > kSharpnessLimit) {
    Touched = false;
    return;
  }
  object().SetPosition(bd::Vec3::Lerp(here, NewPos, 1 - k));
}

void MoveToHole::Rise() {
  Compare = object().position().z - kWakeDistance;
  // An object at z 100 wakes once the runner reaches z 40. Sunk from local y 0 to -3 under an
  // unscaled, upright parent, it surfaces on the 14th step of 0.2, at about -0.2.
  if (Stickman->position().z >= Compare && double(object().localPosition().y) < kSurface) {
    if (ActivateThis) {
      object().SetLocalScale(Size);
      SetChildrenActive(true);
      ActivateThis = false;
    }
    object().SetPosition(object().position() + bd::Vec3::Up() * kRisePerStep);
  }
  if (double(object().localPosition().y) >= kSurface) {
    Body().useGravity = true;
    coll->isTrigger = false;
    gotoTop = true;
  }
}

bd::RigidBody& MoveToHole::Body() const {
  bd::RigidBody* body = coll->attachedRigidBody();
  if (!body) throw bd::PlatformError::MissingReference("RigidBody of the collider on " + object().name());
  return *body;
}

void MoveToHole::Frame() {
  // Without the gotoTop test, an object sunk from 0 to -3 would already be below -2 and be
  // destroyed before it rose.
  if (gotoTop && object().position().y < kRemoveBelow) scene().Destroy(object());
}

void MoveToHole::Destroyed() { Touched = false; }

void MoveToHole::HoleGetU() { Touched = true; }

// The sharpness and the shrunken scale are kept, so a later HoleGetU resumes the pull where it
// stopped: after 10 steps, from 0.33.
void MoveToHole::HoleGetUDown() { Touched = false; }

void MoveToHole::SetChildrenActive(bool active) {
  // A copy: activation hooks may reparent children.
  const std::vector<bd::SceneObject*> children = object().children();
  for (bd::SceneObject* c : children) c->SetActive(active);
}

void MoveToHole::First() {
  // Gravity, scale and children stay as they are: run on a buried object, it stays invisible.
  const bd::Vec3 p = object().localPosition();
  object().SetLocalPosition({p.x, kFirstHeight, p.z});
  coll->isTrigger = false;
  // The height just set is below kSurface, so without this flag Rise could go on lifting the
  // object.
  gotoTop = true;
}

}  // namespace game
