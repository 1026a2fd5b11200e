#include "platform/scene/Scene.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace bd {

namespace {

/// Execution order: the class's order, then creation sequence.
bool RunsBefore(const Component* a, const Component* b) {
  const int oa = a->executionOrder(), ob = b->executionOrder();
  if (oa != ob) return oa < ob;
  return a->sequence() < b->sequence();
}

// Keeps the list in execution order: adding (order 0, sequence 3) to (0, 1), (5, 2) places it
// between the two.
template <typename Entry>
void InsertSorted(std::vector<Entry>& list, Entry e) {
  auto before = [](const Entry& a, const Entry& b) { return RunsBefore(a.component, b.component); };
  list.insert(std::upper_bound(list.begin(), list.end(), e, before), e);
}

/// Whether `o` sits at the end of `path`, a text that is known to be an object path and ends
/// with `last` (ObjectPath::LastName).
bool EndsAt(std::string_view path, std::string_view last, const SceneObject& o) {
  return ObjectPath::EndsAt(
      path, last, &o, [](const SceneObject& x) -> const std::string& { return x.name(); },
      [](const SceneObject& x) { return x.parent(); });
}

/// The first object of `level` and its subtrees, in scene order, at the end of `path`: the walk
/// for a path that many objects match.
SceneObject* WalkFirstAt(const std::vector<SceneObject*>& level, std::string_view path, std::string_view last,
                         bool includeInactive) {
  for (SceneObject* o : level) {
    if (!includeInactive && !o->activeSelf()) continue;  // its subtree holds no active object
    if (EndsAt(path, last, *o)) return o;
    if (SceneObject* f = WalkFirstAt(o->children(), path, last, includeInactive)) return f;
  }
  return nullptr;
}

// +0 exactly (not -0): the bits, read without std::bit_cast, which the page's library lacks.
bool IsPositiveZero(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits == 0;
}

bool IsZero(Vec3 v) { return IsPositiveZero(v.x) && IsPositiveZero(v.y) && IsPositiveZero(v.z); }

int Depth(const SceneObject* o) {
  int d = 0;
  for (; o->parent(); o = o->parent()) ++d;
  return d;
}

/// Whether `a` comes before `b` (another object of the same scene) in scene order: parents before
/// their children, siblings in their order, every subtree whole.
bool SceneOrderBefore(const SceneObject* a, const SceneObject* b, const std::vector<SceneObject*>& roots) {
  int da = Depth(a), db = Depth(b);
  for (; da > db; --da) {
    a = a->parent();
    if (a == b) return false;  // b holds a
  }
  for (; db > da; --db) {
    b = b->parent();
    if (b == a) return true;  // a holds b
  }
  while (a->parent() != b->parent()) {
    a = a->parent();
    b = b->parent();
  }
  for (const SceneObject* s : a->parent() ? a->parent()->children() : roots) {
    if (s == a) return true;
    if (s == b) return false;
  }
  return false;
}

// Lists parents before their children; DestroyNow relies on this when it walks the result
// backwards.
void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
  out.push_back(&root);
  for (SceneObject* child : root.children()) CollectSubtree(*child, out);
}

}  // namespace

// settings_ reads desc_, not `desc`, which has been moved from by then; this needs desc_ to be
// declared before settings_.
Scene::Scene(Engine& engine, std::shared_ptr<const SceneDesc> desc)
    : engine_(&engine), desc_(std::move(desc)), settings_(desc_->settings) {}

Scene::~Scene() {
  if (!unloaded_) {
    unloading_ = true;
    // Destroy from the roots so every component gets Disabled() and Destroyed() once.
    const std::vector<SceneObject*> roots = roots_;
    for (SceneObject* r : roots) DestroyNow(*r);
  }
  FreeRetired(retired_.size());
  // Objects a hook made while the scene was ending are freed without hooks of their own.
  std::vector<SceneObject*> left;
  for (SceneObject* r : roots_) CollectSubtree(*r, left);
  for (auto it = left.rbegin(); it != left.rend(); ++it) delete *it;
}

void Scene::Unload() {
  if (unloaded_) return;
  unloading_ = true;
  unloaded_ = true;
  retired_.reserve(objectCount_);
  const std::vector<SceneObject*> roots = roots_;
  for (SceneObject* r : roots) DestroyNow(*r);
  for (auto& entry : byName_) entry.second.clear();  // every name's entry kept, for the next level
}

bool Scene::FreeRetired(size_t most) {
  const size_t end = std::min(retired_.size(), retiredFreed_ + most);
  for (; retiredFreed_ < end; ++retiredFreed_) delete retired_[retiredFreed_];
  if (retiredFreed_ < retired_.size()) return false;
  retired_.clear();
  retiredFreed_ = 0;
  return true;
}

void Scene::TakeNamesFrom(Scene& old) {
  // Names the old level made that this one never bears stay as empty entries; a scene whose
  // names keep changing (made up at run time) would pile them up, so past a bound it starts
  // afresh.
  constexpr size_t kMostNames = 8192;
  if (old.byName_.size() > kMostNames || !byName_.empty()) return;
  byName_.swap(old.byName_);
}

void Scene::LogError(const Component& c, std::string_view what, const char* message) {
  std::string line = "error in ";
  line += c.Class().name;
  line += '.';
  line += what;
  line += ": ";
  line += message;
  Log::Write(line);
}

// Making ------------------------------------------------------------------------------------------

SceneObject& Scene::NewObject(SceneObject* parent, std::string name) {
  SceneObject& o = *new SceneObject(*this);
  ++objectCount_;
  o.name_ = std::move(name);
  Name(o);
  o.parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(&o);
  // Every object is made with the default tag: its list is found once, not once an object.
  if (!untagged_) untagged_ = &tags_[o.tag_];
  TagAs(o, *untagged_);
  return o;
}

void Scene::TagAs(SceneObject& o, TagList& list) {
  o.tagList_ = &list;
  o.tagPrev_ = list.last;
  o.tagNext_ = nullptr;
  (list.last ? list.last->tagNext_ : list.first) = &o;
  list.last = &o;
}

void Scene::Untag(SceneObject& o) {
  TagList& list = *o.tagList_;
  (o.tagPrev_ ? o.tagPrev_->tagNext_ : list.first) = o.tagNext_;
  (o.tagNext_ ? o.tagNext_->tagPrev_ : list.last) = o.tagPrev_;
  o.tagList_ = nullptr;
  o.tagPrev_ = o.tagNext_ = nullptr;
}

void Scene::ComponentAdded(Component& c) {
  c.sequence_ = nextSequence_++;
  c.order_ = c.Class().order;
  if (c.Class().hasPhysicsStep) InsertSorted(physicsTickers_, Entry{ObjectRef(c.object_), &c});
  if (c.Class().hasFrame) InsertSorted(frameTickers_, Entry{ObjectRef(c.object_), &c});
}

void Scene::Name(SceneObject& o) {
  auto it = byName_.find(std::string_view(o.name_));
  if (it == byName_.end()) it = byName_.emplace(o.name_, std::vector<SceneObject*>()).first;
  o.nameSlot_ = it->second.size();
  it->second.push_back(&o);
}

void Scene::Unname(SceneObject& o) {
  std::vector<SceneObject*>& list = byName_.find(std::string_view(o.name_))->second;
  SceneObject* moved = list.back();
  list[o.nameSlot_] = moved;
  moved->nameSlot_ = o.nameSlot_;
  list.pop_back();
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) { return NewObject(parent, std::move(name)); }

SceneObject& Scene::Build(const ObjectDesc& d, SceneObject* parent,
                          std::vector<std::pair<const ObjectDesc*, SceneObject*>>& built) {
  SceneObject& o = NewObject(parent, d.name);
  o.buildBatch_ = lastBatch_;
  o.layer_ = d.layer;
  o.activeSelf_ = d.active;
  o.localPosition_ = d.position;
  // Most parts stand unturned: the identity, the very bits FromEuler gives for +0 degrees.
  o.localRotation_ = IsZero(d.rotation) ? Quat() : Quat::FromEuler(d.rotation);
  o.localScale_ = d.scale;
  if (d.tag != o.tag_) SetTag(o, d.tag);
  o.components_.reserve(d.components.size());
  o.children_.reserve(d.children.size());
  for (const ComponentDesc& cd : d.components) {
    Component& c = o.AttachComponent(*cd.cls);
    c.enabled_ = cd.enabled;
  }
  built.emplace_back(&d, &o);
  for (const ObjectDesc& child : d.children) Build(child, &o, built);
  return o;
}

void Scene::ApplyFields(const std::vector<std::pair<const ObjectDesc*, SceneObject*>>& built) {
  // References look inside the new tree first, so a template's references to its own parts
  // point to the copy's parts; anything else is looked up in the scene.
  auto resolve = [&](const ObjectPath& p) -> ObjectRef {
    if (p.empty()) return ObjectRef();
    const std::string_view last = ObjectPath::LastName(p.text());
    if (SceneObject* o = FirstAt(p.text(), last, true, &built, lastBatch_)) return ObjectRef(o);
    return ObjectRef(FirstAt(p.text(), last, true, nullptr, 0));
  };
  for (const auto& [desc, obj] : built) {
    for (size_t i = 0; i < desc->components.size(); ++i) {
      Component& c = *obj->components_[i];
      for (const FieldDesc& f : desc->components[i].fields) {
        if (const auto* path = std::get_if<ObjectPath>(&f.value)) {
          f.field->set(c, Value(resolve(*path)));
        } else if (const auto* paths = std::get_if<std::vector<ObjectPath>>(&f.value)) {
          std::vector<ObjectRef> refs;
          for (const auto& p : *paths) refs.push_back(resolve(p));
          f.field->set(c, Value(std::move(refs)));
        } else {
          f.field->set(c, f.value);
        }
      }
    }
  }
}

// Works in two passes over the sorted batch, so the Created hooks of the batch come before the
// Enabled hooks that the second pass runs. The first pass does not look at enabled_: a disabled
// component of an active object still gets Created, but not Enabled.
void Scene::Awaken(const std::vector<SceneObject*>& objects) {
  std::vector<Component*> comps;
  for (SceneObject* o : objects) {
    if (!o->ActiveInHierarchy()) continue;
    for (auto& c : o->components_) comps.push_back(c.get());
  }
  std::stable_sort(comps.begin(), comps.end(), RunsBefore);
  for (Component* c : comps) {
    // Checked again because a Created hook earlier in this loop may have deactivated the object;
    // created_ is already set when an object is merely reactivated.
    if (c->created_ || !c->object_->ActiveInHierarchy()) continue;
    // Set before the call, so a nested Awaken, as from AddComponent inside the hook, does not run
    // Created a second time.
    c->created_ = true;
    Guard(*c, "Created", [c] { c->Created(); });
  }
  for (Component* c : comps) UpdateLiveness(*c);
}

void Scene::Load() {
  // A level's distinct names, so the index is not rehashed as it grows (unless it was taken
  // over from the level before).
  if (byName_.empty()) byName_.reserve(1024);
  ++lastBatch_;
  std::vector<std::pair<const ObjectDesc*, SceneObject*>> built;
  for (const ObjectDesc& d : desc_->objects) Build(d, nullptr, built);
  ApplyFields(built);
  std::vector<SceneObject*> objects;
  objects.reserve(built.size());
  for (const auto& b : built) objects.push_back(b.second);
  Awaken(objects);
}

SceneObject& Scene::Instantiate(const TemplateRef& t, SceneObject* parent) {
  if (!t.desc) throw PlatformError::MissingReference(t.name.empty() ? "template" : "template " + t.name);
  return Instantiate(*t.desc, parent);
}

SceneObject& Scene::Instantiate(const ObjectDesc& desc, SceneObject* parent) {
  ++lastBatch_;
  std::vector<std::pair<const ObjectDesc*, SceneObject*>> built;
  SceneObject& root = Build(desc, parent, built);
  ApplyFields(built);
  std::vector<SceneObject*> objects;
  objects.reserve(built.size());
  for (const auto& b : built) objects.push_back(b.second);
  Awaken(objects);
  return root;
}

TemplateRef Scene::FindTemplate(std::string_view name) const {
  auto it = desc_->templates.find(name);
  if (it == desc_->templates.end()) return {};
  return {&it->second, it->first};
}

// Tags and activity -------------------------------------------------------------------------------

void Scene::SetTag(SceneObject& o, std::string_view tag) {
  if (o.tag_ == tag) return;
  Untag(o);
  o.tag_ = std::string(tag);
  TagAs(o, tags_[o.tag_]);
}

void Scene::UpdateLiveness(Component& c) {
  // destroyPending_ counts as dead, which is how DestroyNow gets Disabled delivered to components
  // whose object is still active.
  const bool live = !c.object_->destroyPending_ && c.enabled_ && c.object_->ActiveInHierarchy();
  if (live == c.live_) return;
  // Keeps Created ahead of Enabled for a component that comes alive without having passed through
  // Awaken's first loop.
  if (live && !c.created_) {
    c.created_ = true;
    Guard(c, "Created", [&c] { c.Created(); });
  }
  // Updated before the hook runs, so a nested call that finds no further change returns at the
  // check above.
  c.live_ = live;
  if (live) {
    Guard(c, "Enabled", [&c] { c.Enabled(); });
    // startQueued_ prevents a second entry when a component goes off and on again before its
    // start; started_ limits Started to one call.
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      pendingStarts_.push_back({ObjectRef(c.object_), &c});
    }
  } else {
    Guard(c, "Disabled", [&c] { c.Disabled(); });
  }
}

// Activation goes through Awaken because parts of the subtree may never have been created; objects
// still switched off themselves are skipped there. Deactivation runs the Disabled hooks in tree
// order, not in execution order.
void Scene::ActivationChanged(SceneObject& root) {
  std::vector<SceneObject*> subtree;
  CollectSubtree(root, subtree);
  if (root.ActiveInHierarchy()) {
    Awaken(subtree);
  } else {
    for (SceneObject* o : subtree) {
      for (auto& c : o->components_) UpdateLiveness(*c);
    }
  }
}

// Searching ---------------------------------------------------------------------------------------

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  auto it = tags_.find(std::string(tag));
  if (it == tags_.end()) return out;
  for (SceneObject* o = it->second.first; o; o = o->tagNext_) {
    if (o->ActiveInHierarchy()) out.push_back(o);
  }
  return out;
}

size_t Scene::CountWithTag(std::string_view tag) const {
  auto it = tags_.find(std::string(tag));
  if (it == tags_.end()) return 0;
  size_t n = 0;
  for (const SceneObject* o = it->second.first; o; o = o->tagNext_) {
    if (o->ActiveInHierarchy()) ++n;
  }
  return n;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
  auto it = tags_.find(std::string(tag));
  if (it == tags_.end()) return nullptr;
  for (SceneObject* o = it->second.first; o; o = o->tagNext_) {
    if (o->ActiveInHierarchy()) return o;
  }
  return nullptr;
}

SceneObject* Scene::FindPath(const ObjectPath& path, bool includeInactive) const {
  return path.empty() ? nullptr
                      : FirstAt(path.text(), ObjectPath::LastName(path.text()), includeInactive, nullptr, 0);
}

SceneObject* Scene::FindPath(std::string_view path, bool includeInactive) const {
  return ObjectPath::Problem(path) ? nullptr : FirstAt(path, ObjectPath::LastName(path), includeInactive, nullptr, 0);
}

SceneObject* Scene::FirstAt(std::string_view path, std::string_view last, bool includeInactive, const Built* built,
                            uint64_t batch) const {
  auto it = byName_.find(last);
  if (it == byName_.end()) return nullptr;
  // Ordering a handful of matches costs a few steps up their parents; past that (a path that
  // many objects answer to) the walk in scene order stops at the first one and is cheaper.
  constexpr int kMostMatches = 16;
  SceneObject* first = nullptr;
  int matches = 0;
  for (SceneObject* o : it->second) {
    if (o->retired_) continue;
    if (built && o->buildBatch_ != batch) continue;
    if (!EndsAt(path, last, *o)) continue;
    if (!includeInactive && !o->ActiveInHierarchy()) continue;
    if (++matches > kMostMatches) {
      if (!built) return WalkFirstAt(roots_, path, last, includeInactive);
      for (const auto& entry : *built) {  // the copies in the order they were made: scene order
        if (EndsAt(path, last, *entry.second) && (includeInactive || entry.second->ActiveInHierarchy())) {
          return entry.second;
        }
      }
      return nullptr;
    }
    if (!first || SceneOrderBefore(o, first, roots_)) first = o;
  }
  return first;
}

// Ticking -----------------------------------------------------------------------------------------

void Scene::RunPendingStarts() {
  // Each round is sorted by itself: a start queued from a Started hook waits for the next round,
  // even if its class order is lower.
  while (!pendingStarts_.empty()) {
    std::vector<Component*> batch;
    for (const Entry& e : pendingStarts_) {
      // The pointer may dangle once the object is gone, so the handle is asked before the
      // component is touched.
      if (e.alive()) batch.push_back(e.component);
    }
    // Emptied before any hook runs, so entries added by hooks are kept for the next round.
    pendingStarts_.clear();
    std::stable_sort(batch.begin(), batch.end(), RunsBefore);
    for (Component* c : batch) {
      c->startQueued_ = false;
      // One that went dead before its start is queued again when it comes back.
      if (!c->live_ || c->started_) continue;
      c->started_ = true;
      Guard(*c, "Started", [c] { c->Started(); });
    }
  }
}

void Scene::RunPhysicsSteps() {
  // Walks a copy because a hook that adds a component can insert into physicsTickers_; the
  // newcomer is not part of this pass.
  const std::vector<Entry> snapshot = physicsTickers_;
  for (const Entry& e : snapshot) {
    Component* c = e.component;
    // alive() has to come first, as it tells whether `c` may be read at all.
    if (e.alive() && c->live_ && c->started_) Guard(*c, "PhysicsStep", [c] { c->PhysicsStep(); });
  }
}

void Scene::RunFrames() {
  const std::vector<Entry> snapshot = frameTickers_;
  for (const Entry& e : snapshot) {
    Component* c = e.component;
    if (e.alive() && c->live_ && c->started_) Guard(*c, "Frame", [c] { c->Frame(); });
  }
}

// Destruction -------------------------------------------------------------------------------------

void Scene::Destroy(SceneObject& object, double delay) {
  if (delay > 0) {
    // With game time 10 and a delay of 0.5, it falls due at the first EndOfFrame that reaches
    // 10.5. The handle reads null if the object is destroyed earlier.
    scheduledDestroy_.emplace_back(engine_->time().gameTime() + delay, ObjectRef(&object));
    return;
  }
  if (object.destroyPending_) return;
  object.destroyPending_ = true;
  pendingDestroy_.emplace_back(&object);
}

void Scene::EndOfFrame(double gameTime) {
  for (auto it = scheduledDestroy_.begin(); it != scheduledDestroy_.end();) {
    // The margin absorbs rounding: an entry due at 10.5 is taken at 10.4999999999 instead of a
    // frame later.
    if (it->first <= gameTime + 1e-9) {
      // Called without a delay, Destroy appends to pendingDestroy_ and not to the list being
      // walked, so `it` stays valid.
      if (SceneObject* o = it->second.Get()) Destroy(*o);
      it = scheduledDestroy_.erase(it);
    } else {
      ++it;
    }
  }
  // Destroyed() may ask for more destruction; keep going until nothing is left.
  while (!pendingDestroy_.empty()) {
    std::vector<ObjectRef> batch;
    batch.swap(pendingDestroy_);
    for (const ObjectRef& ref : batch) {
      // An object may already have gone with a parent earlier in the batch; its handle then gives
      // null.
      if (SceneObject* o = ref.Get()) DestroyNow(*o);
    }
  }
  if (tickersDirty_) {
    auto dead = [](const Entry& e) { return !e.alive(); };
    // Removal preserves the order of the remaining entries, which InsertSorted depends on.
    std::erase_if(physicsTickers_, dead);
    std::erase_if(frameTickers_, dead);
    tickersDirty_ = false;
  }
}

void Scene::DestroyNow(SceneObject& object) {
  std::vector<SceneObject*> subtree;  // the kept list, taken while in use
  subtree.swap(subtreeScratch_);
  subtree.clear();
  CollectSubtree(object, subtree);
  for (SceneObject* o : subtree) {
    o->destroyPending_ = true;
    for (auto& c : o->components_) UpdateLiveness(*c);
  }
  for (SceneObject* o : subtree) {
    for (auto& c : o->components_) {
      if (c->created_) Guard(*c, "Destroyed", [&c] { c->Destroyed(); });
    }
  }
  // Detach the root, then free children before parents.
  auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
  object.parent_ = nullptr;
  object.MarkMoved();
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) Unlink(**it);
  subtree.swap(subtreeScratch_);
}

void Scene::Unlink(SceneObject& o) {
  Untag(o);
  tickersDirty_ = true;
  --objectCount_;
  if (unloaded_) {
    // Gone for every handle now, as when freed; the slot is given back in the same order. It
    // stays in the index of names, passed over, until the whole scene is gone.
    ObjectTable::Unregister(o.id_);
    o.retired_ = true;
    retired_.push_back(&o);
  } else {
    Unname(o);
    delete &o;
  }
}

}  // namespace bd
