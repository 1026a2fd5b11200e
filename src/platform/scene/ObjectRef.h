#pragma once

#include <cstdint>
#include <string>

namespace bd {

class SceneObject;

/// A handle to a scene object: an index into the process-wide object table and the generation
/// the slot had when the handle was made. It reads as absent once the object is destroyed, even
/// across scene reloads. Dereferencing an absent handle raises the missing-reference error, named
/// after the field that holds it.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(SceneObject* object);  // NOLINT: a raw object converts implicitly, as a reference would
  ObjectRef(const ObjectRef&) = default;
  /// Takes the other handle's target; keeps this handle's own label (the name of its field).
  ObjectRef& operator=(const ObjectRef& other) {
    index_ = other.index_;
    generation_ = other.generation_;
    return *this;
  }
  ObjectRef& operator=(SceneObject* object) { return *this = ObjectRef(object); }

  /// The object, or nullptr when unset or destroyed.
  SceneObject* Get() const;
  bool IsSet() const { return Get() != nullptr; }
  /// Whether the handle was ever pointed at an object (it may be absent since).
  bool WasSet() const { return generation_ != 0; }
  explicit operator bool() const { return IsSet(); }
  /// The object; raises the missing-reference error when absent.
  SceneObject& operator*() const;
  SceneObject* operator->() const { return &**this; }

  bool operator==(const ObjectRef& o) const {
    return index_ == o.index_ && generation_ == o.generation_;
  }

  /// Names this handle in error messages ("missing reference AllLevel").
  void SetLabel(const char* label) { label_ = label; }
  const char* label() const { return label_; }

 private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;  // 0: never set
  const char* label_ = nullptr;
};

/// The process-wide table behind ObjectRef: slots with a generation count, reused after free.
class ObjectTable {
 public:
  struct Id {
    uint32_t index;
    uint32_t generation;
  };
  static Id Register(SceneObject* object);
  static void Unregister(Id id);
  static SceneObject* Lookup(uint32_t index, uint32_t generation);
};

}  // namespace bd
