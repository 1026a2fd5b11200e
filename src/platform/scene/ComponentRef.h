#pragma once

#include <string>

#include "platform/core/Errors.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/SceneObject.h"

namespace bd {

/// A reference to a component of type T on some object. Reads as absent once the object is
/// destroyed; dereferencing an absent one raises the missing-reference error.
template <typename T>
class ComponentRef {
 public:
  ComponentRef() = default;
  ComponentRef(T* component) { *this = component; }  // NOLINT: converts like a plain pointer

  ComponentRef& operator=(T* component) {
    component_ = component;
    object_ = component ? ObjectRef(&component->object()) : ObjectRef();
    return *this;
  }

  T* Get() const { return object_.Get() ? component_ : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T& operator*() const {
    if (T* t = Get()) return *t;
    throw PlatformError::MissingReference(std::string(T::Info().name));
  }
  T* operator->() const { return &**this; }

 private:
  ObjectRef object_;
  T* component_ = nullptr;
};

}  // namespace bd
