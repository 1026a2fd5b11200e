#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/BlockPool.h"
#include "platform/core/Errors.h"
#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/Value.h"

namespace bd {

class Scene;
struct TagList;

/// An entity of the scene graph: a transform (local position, rotation, scale; a parent and
/// ordered children), an active flag, a tag, a name, a layer and its components. Objects are
/// made and destroyed only through their Scene.
class SceneObject {
 public:
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();
  /// A level makes and frees its objects by the thousand: they come from the BlockPool.
  static void* operator new(size_t size) { return BlockPool::Allocate(size); }
  static void operator delete(void* block, size_t size) noexcept { BlockPool::Free(block, size); }

  ObjectTable::Id id() const { return id_; }
  Scene& scene() const { return *scene_; }

  const std::string& name() const { return name_; }
  void SetName(std::string name);
  /// Names from the root down: "Runner/BOX".
  std::string Path() const;

  const std::string& tag() const { return tag_; }
  /// Moves the object to the end of the new tag's search order.
  void SetTag(std::string_view tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // Activity ---------------------------------------------------------------------------------
  bool activeSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  /// Activates or deactivates the object; its components' hooks follow for the whole subtree.
  void SetActive(bool active);
  /// Destruction has been asked for this frame (the object still reads as present until the end
  /// of the frame).
  bool destroyPending() const { return destroyPending_; }

  // Transform --------------------------------------------------------------------------------
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkMoved();
  }
  void SetLocalRotation(Quat r) {
    localRotation_ = r;
    MarkMoved();
  }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkMoved();
  }

  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  /// The world scale as far as a rotated, scaled chain allows (the product of local scales).
  Vec3 lossyScale() const;
  /// The world matrix, kept until this object or one above it moves.
  const Mat4& LocalToWorld() const;
  /// Changes whenever this object's pose or scale is set, and, while its world pose has been read
  /// since, whenever one above it moves: read the pose, then this, and an equal value later means
  /// the pose has not moved (the physics world syncs only what moved).
  uint32_t poseVersion() const { return poseVersion_; }
  /// Local axes in world space.
  Vec3 forward() const { return rotation().Rotate({0, 0, 1}); }
  Vec3 right() const { return rotation().Rotate({1, 0, 0}); }
  Vec3 up() const { return rotation().Rotate({0, 1, 0}); }
  /// Moves by `delta` along world axes, or along the object's own axes when `local`.
  void Translate(Vec3 delta, bool local = false);
  /// Rotates by Euler degrees about the object's own axes (or world axes).
  void Rotate(Vec3 eulerDegrees, bool local = true);

  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  /// Re-parents (nullptr: to the scene root). With `keepWorld` the world pose stays and the
  /// local pose is recomputed; without it the local pose stays.
  void SetParent(SceneObject* parent, bool keepWorld = true);

  // Components -------------------------------------------------------------------------------
  template <typename T>
  T* TryGet() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  /// The component of type T; raises the missing-reference error when the object has none.
  template <typename T>
  T& Get() const {
    if (T* t = TryGet<T>()) return *t;
    throw PlatformError::MissingReference(std::string(T::Info().name) + " on " + name_);
  }
  Component* FindComponent(std::string_view className) const;
  using Components = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;
  const Components& components() const { return components_; }
  /// Adds a component made from its class table; when the object is active it is created and
  /// enabled at once, and started before its first tick.
  Component& AddComponent(const ClassInfo& cls);

  /// Invokes an operation by name on the first component that has it. Errors inside are caught
  /// and logged like any hook's. False when no component has the operation or the argument does
  /// not fit it.
  bool Send(std::string_view operation, const Value& arg = {});

 private:
  friend class Scene;
  explicit SceneObject(Scene& scene);
  /// Adds a component without any hook: the scene builds whole trees first, then wakes them.
  Component& AttachComponent(const ClassInfo& cls);
  /// The local pose changed: the cached world pose of this subtree is stale. A stale object's
  /// descendants are always stale too, so the walk stops at the first one already marked.
  void MarkMoved();
  void UpdateWorld() const;

  Scene* scene_;
  ObjectTable::Id id_{};
  std::string name_;
  size_t nameSlot_ = 0;      ///< where the object sits in its scene's list of objects so named
  uint64_t buildBatch_ = 0;  ///< the batch of the scene's copies (load, template) that made it
  std::string tag_ = "Untagged";
  /// The scene's list of the objects with tag_, linked through the objects themselves (so that
  /// making and freeing an object allocates no list entry), in the order they took the tag.
  TagList* tagList_ = nullptr;
  SceneObject* tagPrev_ = nullptr;
  SceneObject* tagNext_ = nullptr;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  bool retired_ = false;  ///< destroyed by its scene's Unload, its memory not yet freed
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  mutable Mat4 world_;
  // The local pose's matrix and the pose it was made from (a stacked cube keeps its place on the
  // one below while the stack moves: its world matrix is remade every frame, its local one not).
  mutable Mat4 local_;
  mutable Vec3 localOfPosition_, localOfScale_;
  mutable Quat localOfRotation_;
  mutable bool localMade_ = false;
  mutable Quat worldRotation_;
  mutable bool worldStale_ = true;
  uint32_t poseVersion_ = 0;
  Components components_;
};

}  // namespace bd
