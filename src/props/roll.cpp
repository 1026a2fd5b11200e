#include "props/roll.h"


#include "platform/scene/SceneObject.h"

namespace game {

namespace {
constexpr double kEdge = 2.8;
constexpr float kPush = 20;
}  // namespace

const bd::ClassInfo& roll::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<roll>("roll").Field("speed", &roll::speed).Build();
  return info;
}

void roll::Started() { body = object().TryGet<bd::RigidBody>(); }

void roll::Frame() {
  // Compared in double precision: a barrel at exactly 2.8f (2.79999995) is not beyond the edge.
  if (double(object().position().x) > kEdge) body->AddForce(bd::Vec3{-kPush, 0, 0} * speed, bd::ForceMode::Force);
  if (double(object().position().x) < -kEdge) body->AddForce(bd::Vec3{kPush, 0, 0} * speed, bd::ForceMode::Force);
}

}  // namespace game

