#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/ObjectDesc.h"
#include "platform/scene/Value.h"

namespace bd {

struct ActionClass;
struct ActionParamInfo;

/// The kinds of machine variable.
enum class VarType { Float, Int, Bool, Vector, Object };

const char* ToString(VarType type);

struct VariableDef {
  std::string name;
  VarType type = VarType::Float;
  /// float, int, bool, Vec3, or an ObjectPath (resolved when the machine is made) / ObjectRef().
  Value initial;
};

/// One parameter of an action as the scene file gives it.
struct ParamDesc {
  enum class Mode {
    Literal,   ///< `literal` holds the value (text for events and texts)
    Variable,  ///< `variable` indexes the machine's variables
    Owner,     ///< the machine's own object
    Path,      ///< an object by path, resolved when the machine is made
  };
  const ActionParamInfo* param = nullptr;
  Mode mode = Mode::Literal;
  Value literal;
  int variable = -1;
  std::string path;
  SourceLoc loc;
};

struct ActionDef {
  const ActionClass* cls = nullptr;
  std::vector<ParamDesc> params;
  SourceLoc loc;
};

struct StateDef {
  std::string name;
  std::vector<ActionDef> actions;
  /// Event name to state index.
  std::map<std::string, int, std::less<>> transitions;
};

/// A machine as read from the scene file: variables, states and the start state.
struct MachineDef {
  std::string name;
  std::vector<VariableDef> variables;
  std::vector<StateDef> states;
  int start = 0;
  SourceLoc loc;

  int FindVariable(std::string_view name) const;
};

/// Every machine of a scene file, by name; kept in SceneDesc::extensions under kSection.
struct MachineDefs {
  static constexpr const char* kSection = "machines";
  std::map<std::string, MachineDef, std::less<>> machines;

  static const MachineDefs* Of(const SceneDesc& desc);
};

}  // namespace bd
