#include "platform/scene/ObjectRef.h"

#include <vector>

#include "platform/core/Errors.h"
#include "platform/scene/SceneObject.h"

namespace bd {

namespace {

struct Slot {
  SceneObject* object = nullptr;
  uint32_t generation = 1;
};

struct Table {
  // Room for a level's objects from the start: the free list grows by a level's worth when the
  // level is rebuilt, and each doubling of it was a large allocation in that frame.
  Table() {
    slots.reserve(8192);
    free.reserve(8192);
  }
  std::vector<Slot> slots;
  std::vector<uint32_t> free;
};

Table& TheTable() {
  static Table table;
  return table;
}

}  // namespace

ObjectTable::Id ObjectTable::Register(SceneObject* object) {
  Table& t = TheTable();
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  t.slots[index].object = object;
  return {index, t.slots[index].generation};
}

void ObjectTable::Unregister(Id id) {
  Table& t = TheTable();
  // A stale id is ignored, so unregistering twice cannot put one index on the free list twice.
  if (id.index >= t.slots.size() || t.slots[id.index].generation != id.generation) return;
  Slot& s = t.slots[id.index];
  s.object = nullptr;
  // Outdates handles to the old occupant: handle {3, 1} finds nothing once slot 3 is at generation
  // 2.
  ++s.generation;
  if (s.generation == 0) s.generation = 1;  // 0 means "never set" in a handle
  t.free.push_back(id.index);
}

SceneObject* ObjectTable::Lookup(uint32_t index, uint32_t generation) {
  Table& t = TheTable();
  if (generation == 0 || index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[index];
  return s.generation == generation ? s.object : nullptr;
}

ObjectRef::ObjectRef(SceneObject* object) {
  if (object) {
    index_ = object->id().index;
    generation_ = object->id().generation;
  }
}

SceneObject* ObjectRef::Get() const { return ObjectTable::Lookup(index_, generation_); }

SceneObject& ObjectRef::operator*() const {
  SceneObject* o = Get();
  if (!o) throw PlatformError::MissingReference(label_ ? label_ : "object");
  return *o;
}

}  // namespace bd
