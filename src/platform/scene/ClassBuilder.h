#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "platform/scene/ClassInfo.h"
#include "platform/scene/Component.h"
#include "platform/scene/MemberBinding.h"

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
    f.get = Getter(&GetField<M>, member);
    f.set = Setter(&SetField<M>, member);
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
    f.get = Getter(&GetField<M>, member);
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
    f.get = Getter(&GetStatic<M>, variable);
    f.set = Setter(&SetStatic<M>, variable);
    info_.fields.push_back(std::move(f));
    return *this;
  }

  ClassBuilder& Op(std::string name, void (T::*fn)()) {
    info_.operations.push_back({std::move(name), ValueType::None, Invoker(&CallOp, fn)});
    return *this;
  }

  /// An operation that answers a value: called by name its answer is dropped, as a flow that
  /// invokes it has nowhere to put it.
  template <typename R>
    requires(!std::is_void_v<R>)
  ClassBuilder& Op(std::string name, R (T::*fn)() const) {
    info_.operations.push_back({std::move(name), ValueType::None, Invoker(&CallQuery<R>, fn)});
    return *this;
  }

  template <typename A>
  ClassBuilder& Op(std::string name, void (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    info_.operations.push_back({std::move(name), ValueTypeOf<Arg>(), Invoker(&CallWith<A>, fn)});
    return *this;
  }

  ClassInfo Build() {
    // Object fields learn their own names, so a missing reference says which field was empty.
    info_.create = SharedMaker<Component>{&Create, std::make_shared<const std::vector<Label>>(std::move(labels_))};
    return std::move(info_);
  }

 private:
  struct Label {
    ObjectRef T::*member;
    std::string name;
  };

  // What differs per class and field type is a plain function; the bindings that call them are
  // of one type each (platform/scene/MemberBinding.h).
  using FieldPointer = int T::*;
  using Getter = MemberBinding<Value(const Component&), sizeof(FieldPointer)>;
  using Setter = MemberBinding<void(Component&, const Value&), sizeof(FieldPointer)>;
  using Invoker = MemberBinding<void(Component&, const Value&), sizeof(void (T::*)())>;
  static_assert(sizeof(FieldPointer) == sizeof(int*), "a field's pointer and a static's are bound alike");

  template <typename M>
  static Value GetField(const unsigned char* member, const Component& c) {
    return Value(static_cast<const T&>(c).*Getter::template Member<M T::*>(member));
  }
  template <typename M>
  static void SetField(const unsigned char* member, Component& c, const Value& v) {
    if constexpr (std::is_same_v<M, ObjectRef>) {
      static_cast<T&>(c).*Setter::template Member<M T::*>(member) = std::get<ObjectRef>(v);  // keeps the field's label
    } else {
      static_cast<T&>(c).*Setter::template Member<M T::*>(member) = std::get<M>(v);
    }
  }
  template <typename M>
  static Value GetStatic(const unsigned char* variable, const Component&) {
    return Value(*Getter::template Member<M*>(variable));
  }
  template <typename M>
  static void SetStatic(const unsigned char* variable, Component&, const Value& v) {
    *Setter::template Member<M*>(variable) = std::get<M>(v);
  }
  static void CallOp(const unsigned char* fn, Component& c, const Value&) {
    (static_cast<T&>(c).*Invoker::template Member<void (T::*)()>(fn))();
  }
  template <typename R>
  static void CallQuery(const unsigned char* fn, Component& c, const Value&) {
    static_cast<void>((static_cast<T&>(c).*Invoker::template Member<R (T::*)() const>(fn))());
  }
  template <typename A>
  static void CallWith(const unsigned char* fn, Component& c, const Value& v) {
    (static_cast<T&>(c).*Invoker::template Member<void (T::*)(A)>(fn))(std::get<std::remove_cvref_t<A>>(v));
  }
  static std::unique_ptr<Component> Create(const void* labels) {
    auto c = std::make_unique<T>();
    for (const Label& l : *static_cast<const std::vector<Label>*>(labels)) ((*c).*(l.member)).SetLabel(l.name.c_str());
    return c;
  }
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
