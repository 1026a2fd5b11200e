/*
 * Holds a scene object's place in the tree, its pose and its components, and calls the owning
 * Scene whenever an index or a lifecycle hook is affected. Local position, rotation and scale are
 * the stored truth. World values are derived on demand: a setter marks the subtree stale, and the
 * next read rebuilds from the nearest fresh ancestor down. Activity is worked out from the parent
 * chain at each call, so changes to a flag or a parent must be followed by ActivationChanged for
 * components to get their hooks.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cstring>

#include "platform/scene/Scene.h"

namespace bd {

namespace {

/// Whether `v` can be passed where `type` is expected; a whole number widens to a float.
bool FitArgument(ValueType type, Value& v) {
  switch (type) {
    case ValueType::None: return true;
    case ValueType::Int: return std::holds_alternative<int>(v);
    case ValueType::Float:
      // The only conversion, made in place: 3 becomes 3.0f, but a float is refused where an Int is
      // expected.
      if (std::holds_alternative<int>(v)) v = float(std::get<int>(v));
      return std::holds_alternative<float>(v);
    case ValueType::Bool: return std::holds_alternative<bool>(v);
    case ValueType::Text: return std::holds_alternative<std::string>(v);
    case ValueType::Colour: return std::holds_alternative<Rgba>(v);
    case ValueType::Object: return std::holds_alternative<ObjectRef>(v);
    default: return false;
  }
}

}  // namespace

SceneObject::SceneObject(Scene& scene) : scene_(&scene) { id_ = ObjectTable::Register(this); }

// Raises the slot's generation so that handles read as absent. For an object retired by Unload the
// slot was given back already; the old generation no longer matches and this does nothing.
SceneObject::~SceneObject() { ObjectTable::Unregister(id_); }

std::string SceneObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

void SceneObject::SetTag(std::string_view tag) { scene_->SetTag(*this, tag); }

void SceneObject::SetName(std::string name) {
  if (name == name_) return;
  if (retired_) {  // out of its scene already: in no index
    name_ = std::move(name);
    return;
  }
  // Unname finds the list through the current name, so it must run before the name changes.
  scene_->Unname(*this);
  name_ = std::move(name);
  scene_->Name(*this);
}

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (!o->activeSelf_) return false;
  }
  return true;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Under an inactive parent the subtree's effective state stays inactive either way, so no hooks
  // are due.
  if (!parent_ || parent_->ActiveInHierarchy()) scene_->ActivationChanged(*this);
}

void SceneObject::MarkMoved() {
  ++poseVersion_;
  // A stale object's descendants are stale too, because refreshing a child refreshes its parents
  // first; the walk can stop here.
  if (worldStale_) return;
  worldStale_ = true;
  for (SceneObject* c : children_) c->MarkMoved();
}

void SceneObject::UpdateWorld() const {
  // The same pose to the bit makes the same matrix; a signed zero or any other bit differing
  // makes it anew.
  if (!localMade_ || std::memcmp(&localOfPosition_, &localPosition_, sizeof(Vec3)) != 0 ||
      std::memcmp(&localOfRotation_, &localRotation_, sizeof(Quat)) != 0 ||
      std::memcmp(&localOfScale_, &localScale_, sizeof(Vec3)) != 0) {
    local_ = Mat4::Trs(localPosition_, localRotation_, localScale_);
    localOfPosition_ = localPosition_, localOfRotation_ = localRotation_, localOfScale_ = localScale_;
    localMade_ = true;
  }
  const Mat4& local = local_;
  if (parent_) {
    // This call refreshes a stale parent first, recursing upwards as far as needed.
    world_ = parent_->LocalToWorld() * local;
    worldRotation_ = parent_->rotation() * localRotation_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  worldStale_ = false;
}

const Mat4& SceneObject::LocalToWorld() const {
  if (worldStale_) UpdateWorld();
  return world_;
}

// A root's world pose is its local one, bit for bit (the world matrix holds the position as it
// is given): reading it needs no matrix, which a prop moved every frame would otherwise make anew.
Vec3 SceneObject::position() const { return parent_ ? LocalToWorld().Translation() : localPosition_; }

void SceneObject::SetPosition(Vec3 world) {
  // With an unturned, unscaled parent at x = 10, a world x of 12 is stored as 2.
  localPosition_ = parent_ ? parent_->LocalToWorld().AffineInverse().TransformPoint(world) : world;
  MarkMoved();
}

Quat SceneObject::rotation() const {
  if (!parent_) return localRotation_;
  if (worldStale_) UpdateWorld();
  return worldRotation_;
}

void SceneObject::SetRotation(Quat world) {
  localRotation_ = parent_ ? (parent_->rotation().Inverse() * world).Normalized() : world;
  MarkMoved();
}

Vec3 SceneObject::lossyScale() const {
  return parent_ ? parent_->lossyScale().Scaled(localScale_) : localScale_;
}

void SceneObject::Translate(Vec3 delta, bool local) {
  // A local delta is turned by the world rotation but not scaled, so its length stays in world
  // units.
  SetPosition(position() + (local ? rotation().Rotate(delta) : delta));
}

void SceneObject::Rotate(Vec3 eulerDegrees, bool local) {
  const Quat q = Quat::FromEuler(eulerDegrees);
  if (local) {
    // Multiplying on the right turns about the object's own axes; the other branch multiplies on
    // the left, for world axes.
    localRotation_ = (localRotation_ * q).Normalized();
    MarkMoved();
  } else {
    SetRotation((q * rotation()).Normalized());
  }
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (SceneObject* p = parent; p; p = p->parent_) {
    if (p == this) return;  // never under one's own subtree
  }
  const bool wasActive = ActiveInHierarchy();
  // The world pose must be read before relinking, while the old parent still defines it.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();

  auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = parent;
  (parent_ ? parent_->children_ : scene_->roots_).push_back(this);
  MarkMoved();

  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
    // A world scale of 6 under a parent scale of 2 gives 3; a zero parent scale keeps the world
    // value undivided.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    MarkMoved();
  }
  if (wasActive != ActiveInHierarchy()) scene_->ActivationChanged(*this);
}

Component* SceneObject::FindComponent(std::string_view className) const {
  for (const auto& c : components_) {
    if (c->Class().name == className) return c.get();
  }
  return nullptr;
}

Component& SceneObject::AddComponent(const ClassInfo& cls) {
  Component& c = AttachComponent(cls);
  // Created() and Enabled() run before this returns if the object is active, while Started() is
  // only queued. Components created earlier are not created again.
  if (ActiveInHierarchy()) scene_->Awaken({this});
  return c;
}

Component& SceneObject::AttachComponent(const ClassInfo& cls) {
  components_.push_back(cls.create());
  Component& c = *components_.back();
  // Must be set before ComponentAdded, which makes the tick lists' handles from it.
  c.object_ = this;
  scene_->ComponentAdded(c);
  return c;
}

bool SceneObject::Send(std::string_view operation, const Value& arg) {
  for (const auto& c : components_) {
    const OperationInfo* op = c->Class().FindOperation(operation);
    if (!op) continue;
    Value v = arg;
    // The first component that has the operation decides: a misfit argument ends the search, even
    // if a later component would accept it.
    if (!FitArgument(op->argType, v)) return false;
    Scene::Guard(*c, operation, [&] { op->invoke(*c, v); });
    // Reports delivery, not success: an error that Guard caught and logged still gives true.
    return true;
  }
  return false;
}

}  // namespace bd
