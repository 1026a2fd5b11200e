#include "run/PlayerControllerStackColor.h"

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "progress/GameStatus.h"
#include "run/deleteCube.h"

namespace game {

namespace {
// A cube of local scale y 1 lifts the stack by 0.25; flatter ones lower it.
constexpr float kLiftBase = 0.75f;
constexpr float kKickLevelDivisor = 24;
constexpr float kCubesPerPower = 2.5f;
constexpr float kMinPower = 7.5f, kMaxPower = 14;
constexpr float kKickBase = 4;
// Locks movement along x and every rotation: kicked cubes fly straight along the track.
constexpr int kKickConstraints = bd::RigidBody::kFreezePositionX | bd::RigidBody::kFreezeRotationX |
                                 bd::RigidBody::kFreezeRotationY | bd::RigidBody::kFreezeRotationZ;
static_assert(kKickConstraints == 114);
constexpr float kScatterForward = 6, kScatterUp = 5, kScatterSpeed = 7;

/// General notation with up to 7 significant digits, as the log lines show numbers.
std::string Num(float v) { return fmt::format("{:.7g}", v); }

bd::Collider& ColliderOf(bd::ObjectRef o) { return o->Get<bd::Collider>(); }
}  // namespace

const bd::ClassInfo& PlayerControllerStackColor::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<PlayerControllerStackColor>("PlayerControllerStackColor")
                                        .ReadOnly("parentPickup", &PlayerControllerStackColor::parentPickup)
                                        .Field("stackPosition", &PlayerControllerStackColor::stackPosition)
                                        .Field("player", &PlayerControllerStackColor::player)
                                        .ReadOnly("ForceLvl", &PlayerControllerStackColor::ForceLvl)
                                        .Op("ChangeForce", &PlayerControllerStackColor::ChangeForce)
                                        .Op("Boom", &PlayerControllerStackColor::Boom)
                                        .Op("Boom2", &PlayerControllerStackColor::Boom2)
                                        .Op("BoomLose", &PlayerControllerStackColor::BoomLose)
                                        .Op("Boom2Lose", &PlayerControllerStackColor::Boom2Lose)
                                        .Op("Propulse", &PlayerControllerStackColor::Propulse)
                                        .Build();
  return info;
}

float PlayerControllerStackColor::KickMultiplier(int kickLevel) {
  // Level 1 is exactly 1; the formula alone would give 1.041667 there.
  if (kickLevel == 1) return 1;
  return float(kickLevel) / kKickLevelDivisor + 1;
}

void PlayerControllerStackColor::Started() {
  ForceLvl = KickMultiplier(GameStatus::InScene(scene()).Kicklvl);
  bd::Log::Write("Froce " + Num(ForceLvl));
}

void PlayerControllerStackColor::ChangeForce() {
  ForceLvl = KickMultiplier(GameStatus::InScene(scene()).Kicklvl);
  bd::Log::Write("Froce" + Num(ForceLvl));
}

void PlayerControllerStackColor::TriggerEntered(bd::Collider& other) {
  bd::SceneObject& cube = other.object();
  if (!cube.CompareTag("PickUp")) return;
  cube.Get<bd::RigidBody>().isKinematic = true;
  other.SetEnabled(false);
  if (!parentPickup) {
    // The root is recorded before stackPosition is needed: without one, the cube stays the root
    // where it lies.
    parentPickup = &cube;
    cube.SetPosition(stackPosition->position());
    cube.SetParent(stackPosition.Get(), true);
  } else {
    bd::SceneObject& root = *parentPickup;
    root.SetPosition(root.position() + bd::Vec3::Up() * (cube.localScale().y - kLiftBase));
    cube.SetPosition(stackPosition->position());
    cube.SetParent(&root, true);
  }
  cube.SetTag("Respawn");
}

void PlayerControllerStackColor::Boom() {
  for (bd::SceneObject* o : scene().FindAllWithTag("Respawn")) Release(o->Get<bd::Collider>());
}

void PlayerControllerStackColor::Boom2(bd::ObjectRef other2) { Release(ColliderOf(other2)); }

void PlayerControllerStackColor::Release(bd::Collider& cube) {
  // Parent, mass, constraints and tag stay: the cubes fall from the stack where they are.
  cube.object().Get<bd::RigidBody>().isKinematic = false;
  cube.SetEnabled(true);
}

void PlayerControllerStackColor::BoomLose() {
  for (bd::SceneObject* o : scene().FindAllWithTag("Respawn")) Scatter(o->Get<bd::Collider>());
}

void PlayerControllerStackColor::Boom2Lose(bd::ObjectRef other2) { Scatter(ColliderOf(other2)); }

void PlayerControllerStackColor::Scatter(bd::Collider& cube) {
  bd::SceneObject& o = cube.object();
  bd::RigidBody& body = o.Get<bd::RigidBody>();
  body.constraints = 0;
  body.isKinematic = false;
  body.mass = 1;
  cube.SetEnabled(true);
  o.SetParent(nullptr, true);
  body.AddForce(bd::Vec3::Forward() * kScatterForward, bd::ForceMode::Impulse);
  body.AddForce(bd::Vec3::Up() * kScatterUp, bd::ForceMode::Impulse);
  // Set at once; the two impulses land on top of it at the next step.
  body.SetVelocity(bd::Random::OnUnitSphere() * kScatterSpeed);
}

void PlayerControllerStackColor::Propulse() {
  const size_t n = player->Get<deleteCube>().AllCube.size();
  const auto cubes = scene().FindAllWithTag("Respawn");
  float power = float(n) / kCubesPerPower;
  if (power > kMaxPower) power = kMaxPower;
  if (power < kMinPower) power = kMinPower;
  for (bd::SceneObject* o : cubes) {
    bd::RigidBody& body = o->Get<bd::RigidBody>();
    body.mass = 1;
    body.constraints = kKickConstraints;
    // Kinematic cubes ignore it: the flow releases the stack with Boom before kicking.
    body.AddForce(((bd::Vec3::Forward() * kKickBase) * power) * ForceLvl, bd::ForceMode::Impulse);
    bd::Log::Write("force de base = 4 , puissance palette = " + Num(power) + ", puissance lvl = " + Num(ForceLvl) +
                   "total de la force = " + Num(kKickBase * power * ForceLvl));
  }
}

}  // namespace game
