/*
 * Names the variable types and looks up variables by name and the machine table of a scene by its
 * section.
 */
#include "platform/machine/MachineDef.h"

namespace bd {

const char* ToString(VarType type) {
  switch (type) {
    case VarType::Float: return "float";
    case VarType::Int: return "int";
    case VarType::Bool: return "bool";
    case VarType::Vector: return "vector";
    case VarType::Object: return "object";
  }
  return "?";
}

// The first match wins; -1 means no variable has the name.
int MachineDef::FindVariable(std::string_view name) const {
  for (size_t i = 0; i < variables.size(); ++i) {
    if (variables[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Null when the scene has no such section. The cast is unchecked, so this key must hold a
// MachineDefs.
const MachineDefs* MachineDefs::Of(const SceneDesc& desc) {
  auto it = desc.extensions.find(kSection);
  return it == desc.extensions.end() ? nullptr : static_cast<const MachineDefs*>(it->second.get());
}

}  // namespace bd
