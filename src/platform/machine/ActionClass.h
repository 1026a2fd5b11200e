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
enum class ParamKind { Float, Int, Bool, Vector, Object, Event, OwnerOrObject, Text, Variable, AnyValue, Template };

/// What a parameter of the kind looks like, for messages ("a float or {var: NAME}").
const char* ToString(ParamKind kind);

/// One parameter of an action class: its name, its kind, how to store it into an action.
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

}  // namespace bd
