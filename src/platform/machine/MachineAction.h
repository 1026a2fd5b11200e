#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/machine/MachineDef.h"
#include "platform/math/Vec3.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/Value.h"

namespace bd {

class Machine;
class SceneObject;

// Parameter types of actions ------------------------------------------------------------------

/// A value an action reads: unset (none), a literal, or one of the machine's variables. Writing
/// stores into the variable; an unset or literal one keeps nothing.
template <typename T>
struct MachineVar {
  enum class Mode { None, Literal, Variable };
  Mode mode = Mode::None;
  T literal{};
  int variable = -1;

  MachineVar() = default;
  MachineVar(T value) : mode(Mode::Literal), literal(value) {}  // NOLINT: a default reads as a literal
  static MachineVar None() { return {}; }

  bool IsNone() const { return mode == Mode::None; }
  /// The value; an unset one reads as T's zero.
  T Get(const Machine& m) const;
  void Set(Machine& m, const T& value) const;
};
using FloatVar = MachineVar<float>;
using IntVar = MachineVar<int>;
using BoolVar = MachineVar<bool>;
using VectorVar = MachineVar<Vec3>;
using ObjectVar = MachineVar<ObjectRef>;

/// An event to send; an unset one sends nothing.
struct MachineEvent {
  std::string name;
  bool IsNone() const { return name.empty(); }
};

/// "Owner or other object": the machine's own object, an object of the scene, an object variable,
/// or none.
struct OwnerOrObject {
  enum class Mode { None, Owner, Object, Variable };
  Mode mode = Mode::Owner;
  ObjectRef object;
  int variable = -1;
  static OwnerOrObject None() { return {Mode::None, {}, -1}; }
};

/// Any variable of the machine, by index (for actions that set or add to it).
struct VariableSlot {
  int index = -1;
};

/// A literal of any variable type, or a variable: converted to the target variable's type.
struct AnyValue {
  bool isVariable = false;
  Value literal;
  int variable = -1;
};

// Actions ------------------------------------------------------------------------------------

/// A building block of a machine's state. The machine calls Reset() once when it makes the action
/// (then applies the scene's parameters), Enter() when its state is entered, Update() every frame
/// while the state is active and the action has not finished, Exit() when the state is left.
/// Errors raised inside are logged with the machine, state and action, and abandon that call.
class MachineAction {
 public:
  virtual ~MachineAction() = default;
  virtual const struct ActionClass& Class() const = 0;

  virtual void Reset() {}
  virtual void Enter() {}
  virtual void Update() {}
  virtual void Exit() {}

  /// Ends the action's work in this visit of its state; when every action of the state has
  /// finished, the machine sends itself "FINISHED".
  void Finish() { finished_ = true; }
  bool finished() const { return finished_; }

  Machine& machine() const { return *machine_; }

 private:
  friend class Machine;
  Machine* machine_ = nullptr;
  bool finished_ = false;
};

enum class ParamKind { Float, Int, Bool, Vector, Object, Event, OwnerOrObject, Text, Variable, AnyValue, Template };

/// A template of the scene file, by name (checked when the scene loads).
struct TemplateName {
  std::string name;
};

const char* ToString(ParamKind kind);

struct ActionParamInfo {
  std::string name;
  ParamKind kind;
  /// Stores a parsed parameter into the action; object paths resolve through `resolve`.
  std::function<void(MachineAction&, const ParamDesc&, const std::function<ObjectRef(const std::string&)>& resolve)> set;
};

/// What the layer knows of an action class: its name, how to make one, its parameters.
struct ActionClass {
  std::string name;
  std::function<std::unique_ptr<MachineAction>()> create;
  std::vector<ActionParamInfo> params;
  const ActionParamInfo* FindParam(std::string_view name) const;
};

template <typename T> constexpr ParamKind ParamKindOf();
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
    p.set = [member](MachineAction& a, const ParamDesc& d, const std::function<ObjectRef(const std::string&)>& resolve) {
      Store(static_cast<A&>(a).*member, d, resolve);
    };
    cls_.params.push_back(std::move(p));
    return *this;
  }

  ActionClass Build() {
    cls_.create = [] { return std::unique_ptr<MachineAction>(new A()); };
    return std::move(cls_);
  }

 private:
  using Resolve = std::function<ObjectRef(const std::string&)>;
  template <typename T>
  static void Store(MachineVar<T>& v, const ParamDesc& d, const Resolve& resolve) {
    if (d.mode == ParamDesc::Mode::Variable) {
      v.mode = MachineVar<T>::Mode::Variable;
      v.variable = d.variable;
      return;
    }
    v.mode = MachineVar<T>::Mode::Literal;
    if constexpr (std::is_same_v<T, ObjectRef>) {
      v.literal = d.mode == ParamDesc::Mode::Path ? resolve(d.path) : ObjectRef();
    } else {
      v.literal = std::get<T>(d.literal);
    }
  }
  static void Store(MachineEvent& e, const ParamDesc& d, const Resolve&) { e.name = std::get<std::string>(d.literal); }
  static void Store(std::string& s, const ParamDesc& d, const Resolve&) { s = std::get<std::string>(d.literal); }
  static void Store(TemplateName& t, const ParamDesc& d, const Resolve&) { t.name = std::get<std::string>(d.literal); }
  static void Store(VariableSlot& s, const ParamDesc& d, const Resolve&) { s.index = d.variable; }
  static void Store(AnyValue& v, const ParamDesc& d, const Resolve&) {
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

/// The action classes scene files may name: the layer's built-ins and the game's own.
class ActionRegistry {
 public:
  static ActionRegistry& Global();
  /// Adds a class; adding the same class again does nothing.
  void Add(const ActionClass& cls);
  const ActionClass* Find(std::string_view name) const;

 private:
  std::vector<const ActionClass*> classes_;
};

}  // namespace bd
