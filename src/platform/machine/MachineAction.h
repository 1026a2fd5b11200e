#pragma once

#include <string>
#include <string_view>

#include "platform/math/Vec3.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/Value.h"

namespace bd {

struct SourceLoc;

class Machine;
struct ActionClass;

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

/// A template of the scene file, by name (checked when the scene loads).
struct TemplateName {
  std::string name;
};

// Actions ------------------------------------------------------------------------------------

/// A building block of a machine's state. The machine calls Reset() once when it makes the action
/// (then applies the scene's parameters), Enter() when its state is entered, Update() every frame
/// while the state is active and the action has not finished, Exit() when the state is left.
/// Errors raised inside are logged with the machine, state and action, and abandon that call.
class MachineAction {
 public:
  virtual ~MachineAction() = default;
  virtual const ActionClass& Class() const = 0;

  virtual void Reset() {}
  virtual void Enter() {}
  virtual void Update() {}
  virtual void Exit() {}

  /// Ends the action's work in this visit of its state; when every action of the state has
  /// finished, the machine sends itself "FINISHED".
  void Finish() { finished_ = true; }
  bool finished() const { return finished_; }

  Machine& machine() const { return *machine_; }
  /// Where the scene file gives this action ("level.yaml:12:9"), for messages: written out only
  /// when a message needs it, not for every action of every machine a level makes.
  std::string where() const;

  /// For a name the loader could not check (its target is only known in play): logs `message`
  /// with the action's place in the scene, the first time only, so a frame-by-frame action does
  /// not fill the log.
  void LogNameProblemOnce(std::string_view message);

 private:
  friend class Machine;
  Machine* machine_ = nullptr;
  const SourceLoc* where_ = nullptr;  ///< in the machine's definition, which outlives the machine
  bool toldNameProblem_ = false;
  bool finished_ = false;
};

}  // namespace bd
