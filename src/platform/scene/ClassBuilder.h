#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "platform/scene/ClassInfo.h"
#include "platform/scene/Component.h"

namespace bd {

/// Declares a component class's table next to the class:
///
///   const ClassInfo& GameStatus::Info() {
///     static const ClassInfo info = ClassBuilder<GameStatus>("GameStatus", -300)
///         .Field("Diamsus", &GameStatus::Diamsus)
///         .Op("GAComplete", &GameStatus::GAComplete)
///         .Build();
///     return info;
///   }
template <typename T>
class ClassBuilder {
 public:
  explicit ClassBuilder(std::string name, int order = ExecOrder::kDefault) {
    info_.name = std::move(name);
    info_.order = order;
    info_.hasFrame = !std::is_same_v<decltype(&T::Frame), void (Component::*)()>;
    info_.hasPhysicsStep = !std::is_same_v<decltype(&T::PhysicsStep), void (Component::*)()>;
  }

  template <typename M>
  ClassBuilder& Field(std::string name, M T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = ValueTypeOf<M>();
    f.get = [member](const Component& c) { return Value(static_cast<const T&>(c).*member); };
    f.set = [member](Component& c, const Value& v) {
      if constexpr (std::is_same_v<M, ObjectRef>) {
        static_cast<T&>(c).*member = std::get<ObjectRef>(v);  // keeps the field's label
      } else {
        static_cast<T&>(c).*member = std::get<M>(v);
      }
    };
    if constexpr (std::is_same_v<M, ObjectRef>) labels_.push_back({member, f.name});
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// A field the behaviour keeps to itself: the driver and tests read it, scenes cannot set it.
  template <typename M>
  ClassBuilder& ReadOnly(std::string name, M T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = ValueTypeOf<M>();
    f.readOnly = true;
    f.get = [member](const Component& c) { return Value(static_cast<const T&>(c).*member); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// A process-wide field (a static member), readable and settable like the others.
  template <typename M>
  ClassBuilder& StaticField(std::string name, M* variable) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = ValueTypeOf<M>();
    f.isStatic = true;
    f.get = [variable](const Component&) { return Value(*variable); };
    f.set = [variable](Component&, const Value& v) { *variable = std::get<M>(v); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  ClassBuilder& Op(std::string name, void (T::*fn)()) {
    info_.operations.push_back(
        {std::move(name), ValueType::None, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }

  /// An operation that answers a value: called by name its answer is dropped, as a flow that
  /// invokes it has nowhere to put it.
  template <typename R>
    requires(!std::is_void_v<R>)
  ClassBuilder& Op(std::string name, R (T::*fn)() const) {
    info_.operations.push_back({std::move(name), ValueType::None, [fn](Component& c, const Value&) {
                                  static_cast<void>((static_cast<T&>(c).*fn)());
                                }});
    return *this;
  }

  template <typename A>
  ClassBuilder& Op(std::string name, void (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    info_.operations.push_back({std::move(name), ValueTypeOf<Arg>(), [fn](Component& c, const Value& v) {
                                  (static_cast<T&>(c).*fn)(std::get<Arg>(v));
                                }});
    return *this;
  }

  ClassInfo Build() {
    // Object fields learn their own names, so a missing reference says which field was empty.
    auto labels = std::make_shared<const std::vector<Label>>(std::move(labels_));
    info_.create = [labels]() -> std::unique_ptr<Component> {
      auto c = std::make_unique<T>();
      for (const Label& l : *labels) ((*c).*(l.member)).SetLabel(l.name.c_str());
      return c;
    };
    return std::move(info_);
  }

 private:
  struct Label {
    ObjectRef T::*member;
    std::string name;
  };
  ClassInfo info_;
  std::vector<Label> labels_;
};

}  // namespace bd

/// Declares the class table accessors inside a component class.
#define BD_COMPONENT(ClassName)                                          \
 public:                                                               \
  static const ::bd::ClassInfo& Info();                                \
  const ::bd::ClassInfo& Class() const override { return Info(); }     \
                                                                       \
 private:
