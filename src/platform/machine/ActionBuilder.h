/*
 * Builds the table through which an action can be made and filled from descriptions without naming
 * its C++ class. Param deduces a member's type and records its name, its kind and a type-erased
 * setter; Build adds the factory and hands the table over. A setter run on an action with a
 * ParamDesc restores the member pointer, and overload resolution picks the Store that turns the
 * description into that member's value. Object paths become references at that point, through the
 * resolve function passed in, while variables are kept as indices.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/machine/ActionClass.h"
#include "platform/machine/MachineAction.h"
#include "platform/machine/MachineDef.h"
#include "platform/scene/MemberBinding.h"

namespace bd {

/// The kind of parameter each parameter type of an action is read as.
template <typename T> constexpr ParamKind ParamKindOf();
// The primary template has no body, so a member of an unlisted type does not build. A new
// parameter type needs a specialization here and a Store overload below.
template <> constexpr ParamKind ParamKindOf<FloatVar>() { return ParamKind::Float; }
template <> constexpr ParamKind ParamKindOf<IntVar>() { return ParamKind::Int; }
template <> constexpr ParamKind ParamKindOf<BoolVar>() { return ParamKind::Bool; }
template <> constexpr ParamKind ParamKindOf<VectorVar>() { return ParamKind::Vector; }
template <> constexpr ParamKind ParamKindOf<ObjectVar>() { return ParamKind::Object; }
template <> constexpr ParamKind ParamKindOf<MachineEvent>() { return ParamKind::Event; }
template <> constexpr ParamKind ParamKindOf<OwnerOrObject>() { return ParamKind::OwnerOrObject; }
template <> constexpr ParamKind ParamKindOf<std::string>() { return ParamKind::Text; }
template <> constexpr ParamKind ParamKindOf<VariableSlot>() { return ParamKind::Variable; }
template <> constexpr ParamKind ParamKindOf<AnyValue>() { return ParamKind::AnyValue; }
template <> constexpr ParamKind ParamKindOf<TemplateName>() { return ParamKind::Template; }

/// Declares an action class's table next to the class, as ClassBuilder does for components.
template <typename A>
class ActionBuilder {
 public:
  explicit ActionBuilder(std::string name) { cls_.name = std::move(name); }

  template <typename M>
  ActionBuilder& Param(std::string name, M A::*member) {
    ActionParamInfo p;
    p.name = std::move(name);
    p.kind = ParamKindOf<M>();
    // M is fixed here twice, in the function and in the member pointer stored beside it; SetParam
    // must read the bytes back as the same type.
    p.set = ParamSetter(&SetParam<M>, member);
    cls_.params.push_back(std::move(p));
    return *this;
  }

  /// A name held as text that the loader checks against the scene and the registry (`kind` is
  /// Operation, Component, Field, Word or MachineFloat; `words` lists a Word's choices).
  ActionBuilder& Param(std::string name, std::string A::*member, ParamKind kind, std::vector<std::string> words = {}) {
    // The two-argument overload appends the entry as Text with the string setter; only the kind
    // and the words of that last entry change, so the value is still stored as plain text.
    Param(std::move(name), member);
    cls_.params.back().kind = kind;
    cls_.params.back().words = std::move(words);
    return *this;
  }

  ActionClass Build() {
    cls_.create = &Create;
    // The table is moved out, so Build comes last and is called once per builder.
    return std::move(cls_);
  }

 private:
  using Resolve = std::function<ObjectRef(const std::string&)>;
  // One binding type for every action class's parameters, a plain function per class and
  // parameter type (platform/scene/MemberBinding.h).
  using ParamSetter = MemberBinding<void(MachineAction&, const ParamDesc&, const Resolve&), sizeof(int A::*)>;
  template <typename M>
  static void SetParam(const unsigned char* member, MachineAction& a, const ParamDesc& d, const Resolve& resolve) {
    // The cast is unchecked: the action must be an A, as one made by this table's create is.
    Store(static_cast<A&>(a).*ParamSetter::template Member<M A::*>(member), d, resolve);
  }
  static std::unique_ptr<MachineAction> Create() { return std::unique_ptr<MachineAction>(new A()); }
  template <typename T>
  static void Store(MachineVar<T>& v, const ParamDesc& d, const Resolve& resolve) {
    if (d.mode == ParamDesc::Mode::Variable) {
      v.mode = MachineVar<T>::Mode::Variable;
      v.variable = d.variable;
      return;
    }
    v.mode = MachineVar<T>::Mode::Literal;
    if constexpr (std::is_same_v<T, ObjectRef>) {
      // A reference has no literal form, so a description that is neither a variable nor a path
      // gives an empty one.
      v.literal = d.mode == ParamDesc::Mode::Path ? resolve(d.path) : ObjectRef();
    } else {
      // std::get does not convert: where T is float, a literal holding the int 3 throws
      // std::bad_variant_access instead of becoming 3.0.
      v.literal = std::get<T>(d.literal);
    }
  }
  static void Store(MachineEvent& e, const ParamDesc& d, const Resolve&) { e.name = std::get<std::string>(d.literal); }
  static void Store(std::string& s, const ParamDesc& d, const Resolve&) { s = std::get<std::string>(d.literal); }
  static void Store(TemplateName& t, const ParamDesc& d, const Resolve&) { t.name = std::get<std::string>(d.literal); }
  static void Store(VariableSlot& s, const ParamDesc& d, const Resolve&) { s.index = d.variable; }
  static void Store(AnyValue& v, const ParamDesc& d, const Resolve&) {
    // Both the index and the literal are copied whatever the mode; this flag tells which of them
    // counts.
    v.isVariable = d.mode == ParamDesc::Mode::Variable;
    v.variable = d.variable;
    v.literal = d.literal;
  }
  static void Store(OwnerOrObject& o, const ParamDesc& d, const Resolve& resolve) {
    switch (d.mode) {
      case ParamDesc::Mode::Owner: o.mode = OwnerOrObject::Mode::Owner; break;
      case ParamDesc::Mode::Path:
        o.mode = OwnerOrObject::Mode::Object;
        o.object = resolve(d.path);
        break;
      case ParamDesc::Mode::Variable:
        o.mode = OwnerOrObject::Mode::Variable;
        o.variable = d.variable;
        break;
      case ParamDesc::Mode::Literal: o.mode = OwnerOrObject::Mode::None; break;
    }
  }

  ActionClass cls_;
};

/// Declares the class table accessors inside an action class.
#define BD_ACTION(ClassName)                                               \
 public:                                                                 \
  static const ::bd::ActionClass& Info();                                \
  const ::bd::ActionClass& Class() const override { return Info(); }     \
                                                                         \
 private:

}  // namespace bd
