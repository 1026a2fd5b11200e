#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/MachineAction.h"
#include "platform/machine/MachineDef.h"
#include "platform/scene/ObjectRef.h"

namespace bd {

/// The kinds of action parameter, as the scene file gives them.
/// Operation, Component, Field, Word and MachineFloat are names held as text and checked when the
/// scene loads: an operation of the target object's components, a component class (on the
/// target), a field of the class the action's `component` names, one of the action's own words,
/// a float variable of the machine on the target.
enum class ParamKind {
  Float, Int, Bool, Vector, Object, Event, OwnerOrObject, Text, Variable, AnyValue, Template,
  Operation, Component, Field, Word, MachineFloat,
};

/// What a parameter of the kind looks like, for messages ("a float or {var: NAME}").
const char* ToString(ParamKind kind);

/// One parameter of an action class: its name, its kind, how to store it into an action.
struct ActionParamInfo {
  std::string name;
  ParamKind kind;
  /// Stores a parsed parameter into the action; object paths resolve through `resolve`.
  std::function<void(MachineAction&, const ParamDesc&, const std::function<ObjectRef(const std::string&)>& resolve)> set;
  /// Word: the words it may be.
  std::vector<std::string> words;
};

/// What the layer knows of an action class: its name, how to make one, its parameters.
struct ActionClass {
  std::string name;
  std::function<std::unique_ptr<MachineAction>()> create;
  std::vector<ActionParamInfo> params;
  const ActionParamInfo* FindParam(std::string_view name) const;
};

}  // namespace bd
