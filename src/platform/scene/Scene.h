#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/scene/ObjectDesc.h"
#include "platform/scene/ObjectPath.h"
#include "platform/scene/SceneObject.h"

namespace bd {

class Engine;

/// The objects that bear one tag, in the order they took it (linked through the objects).
struct TagList {
  SceneObject* first = nullptr;
  SceneObject* last = nullptr;
};

/// The live scene: owns every object, keeps the tag index, runs lifecycles and deferred
/// destruction. Built from a SceneDesc; destroyed whole when the scene is unloaded.
class Scene {
 public:
  Scene(Engine& engine, std::shared_ptr<const SceneDesc> desc);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return *engine_; }
  const SceneDesc& desc() const { return *desc_; }
  /// Scene-wide settings as they are now (the fog colour changes at run time); starts as the
  /// file's.
  SceneSettings& settings() { return settings_; }

  /// Instantiates the scene's objects as one batch: all are created, then enabled, in
  /// execution order; their starts are queued.
  void Load();
  /// Takes over the index of names of the scene this one replaces (after its Unload): a level
  /// built again bears the same names, and finds their entries already made.
  void TakeNamesFrom(Scene& old);

  /// Destroys every object as the scene's end does, from the roots: each component is disabled
  /// and gets Destroyed() once, in the same order, and every handle to the objects reads as
  /// absent from then on; but the objects' memory is kept, to be given back a slice at a time
  /// by FreeRetired on later frames, so that the frame that builds the next level does not also
  /// pay for freeing the last one. The scene itself must be kept until FreeRetired says done.
  void Unload();
  /// Frees up to `most` of the objects Unload kept; true when none is left.
  bool FreeRetired(size_t most);

  // Making and destroying ---------------------------------------------------------------------
  /// An empty, active object at the root (or under `parent`), for code and tests.
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  /// Copies a template at its own position and rotation with no parent, or as a child of
  /// `parent` with the template's transform as the local one. Raises the missing-reference
  /// error for an unset template.
  SceneObject& Instantiate(const TemplateRef& t, SceneObject* parent = nullptr);
  SceneObject& Instantiate(const ObjectDesc& desc, SceneObject* parent = nullptr);
  TemplateRef FindTemplate(std::string_view name) const;
  /// Destroys the object and its subtree at the end of this frame, or `delay` seconds of game
  /// time later.
  void Destroy(SceneObject& object, double delay = 0);

  // Searching (active objects only) -----------------------------------------------------------
  /// Active objects with the tag, in the order they acquired it. Cost follows the tag's size.
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  /// How many FindAllWithTag would give, without making the list (a count kept every frame).
  size_t CountWithTag(std::string_view tag) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  /// The first object in scene order at the end of `path` ("Runner": the first named Runner;
  /// "Runner/BOX": BOX whose parent is named Runner), inactive ones included when asked (an
  /// inactive object hides its subtree otherwise). Allocates nothing: fit for every frame.
  SceneObject* FindPath(const ObjectPath& path, bool includeInactive) const;
  /// The same for text read as an ObjectPath; text that breaks its rules names nothing.
  SceneObject* FindPath(std::string_view path, bool includeInactive) const;
  const std::vector<SceneObject*>& roots() const { return roots_; }
  size_t objectCount() const { return objectCount_; }

  // The engine's side -------------------------------------------------------------------------
  /// Runs Started() of everything that became live and has not started, in execution order,
  /// until no new starts are queued.
  void RunPendingStarts();
  void RunPhysicsSteps();
  void RunFrames();
  /// Destroys what was asked for this frame and what was scheduled up to `gameTime`.
  void EndOfFrame(double gameTime);

  /// Runs one hook or operation of `c`, catching and logging the platform's errors:
  /// "error in RandomPlat.Started: missing reference AllLevel". True when it returned normally.
  template <typename F>
  static bool Guard(const Component& c, std::string_view what, F&& f);
  static void LogError(const Component& c, std::string_view what, const char* message);

 private:
  friend class SceneObject;
  friend class Component;

  SceneObject& NewObject(SceneObject* parent, std::string name);
  /// Enters `o` under its name in the index of names, or takes it out (before it is renamed or
  /// freed).
  void Name(SceneObject& o);
  void Unname(SceneObject& o);
  using Built = std::vector<std::pair<const ObjectDesc*, SceneObject*>>;
  /// The first object in scene order at the end of `path` (known to be a path, its last name
  /// `last`); only among the objects just copied in `built` when it is given, as the batch
  /// `batch`.
  SceneObject* FirstAt(std::string_view path, std::string_view last, bool includeInactive, const Built* built,
                       uint64_t batch) const;
  SceneObject& Build(const ObjectDesc& d, SceneObject* parent,
                     std::vector<std::pair<const ObjectDesc*, SceneObject*>>& built);
  void ApplyFields(const std::vector<std::pair<const ObjectDesc*, SceneObject*>>& built);
  /// Delivers Created() then Enabled() to every component of `objects` that is live, in
  /// execution order, and queues their starts.
  void Awaken(const std::vector<SceneObject*>& objects);
  void ComponentAdded(Component& c);
  void SetTag(SceneObject& o, std::string_view tag);
  void UpdateLiveness(Component& c);
  void ActivationChanged(SceneObject& root);
  void DestroyNow(SceneObject& object);
  void Unlink(SceneObject& o);
  void Untag(SceneObject& o);
  void TagAs(SceneObject& o, TagList& list);

  Engine* engine_;
  std::shared_ptr<const SceneDesc> desc_;
  SceneSettings settings_;
  /// Every object is in the trees under roots_, which own them (a tree is freed whole, children
  /// before parents).
  size_t objectCount_ = 0;
  std::vector<SceneObject*> roots_;
  std::unordered_map<std::string, TagList> tags_;
  TagList* untagged_ = nullptr;  ///< tags_'s list of the default tag, once made
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  /// Every object by its own name, in no particular order (SceneObject::nameSlot_ is its place):
  /// a path is looked up among the few objects that bear its last name, not by a walk of the
  /// whole scene for every reference of every copy.
  std::unordered_map<std::string, std::vector<SceneObject*>, NameHash, std::equal_to<>> byName_;
  uint64_t lastBatch_ = 0;  ///< the last batch of copies made (Load, Instantiate)
  /// A component in a list that outlives it: the handle tells whether its object still exists,
  /// so destruction never has to search the lists (they are compacted once per frame).
  struct Entry {
    ObjectRef object;
    Component* component;
    bool alive() const { return object.Get() != nullptr; }
  };
  std::vector<Entry> physicsTickers_;  // sorted by (order, sequence)
  std::vector<Entry> frameTickers_;
  std::vector<Entry> pendingStarts_;
  bool tickersDirty_ = false;
  std::vector<ObjectRef> pendingDestroy_;
  std::vector<std::pair<double, ObjectRef>> scheduledDestroy_;
  uint64_t nextSequence_ = 1;
  bool unloading_ = false;
  bool unloaded_ = false;
  /// Objects Unload destroyed whose memory is still to be freed, children before parents.
  std::vector<SceneObject*> retired_;
  size_t retiredFreed_ = 0;
  /// DestroyNow's list of the subtree, kept so that a teardown of thousands of objects does
  /// not make one for each.
  std::vector<SceneObject*> subtreeScratch_;
};

template <typename F>
bool Scene::Guard(const Component& c, std::string_view what, F&& f) {
  try {
    f();
    return true;
  } catch (const PlatformError& e) {
    LogError(c, what, e.what());
  } catch (const std::out_of_range& e) {
    LogError(c, what, (std::string("index out of range ") + e.what()).c_str());
  } catch (const std::exception& e) {
    LogError(c, what, e.what());
  }
  return false;
}

}  // namespace bd
