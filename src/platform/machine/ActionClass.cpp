/*
 * Words each parameter kind for messages and finds a parameter of an action class by its name.
 */
#include "platform/machine/ActionClass.h"

namespace bd {

const char* ToString(ParamKind kind) {
  // The switch has no default, so a compiler can warn when a new ParamKind lacks its text.
  switch (kind) {
    case ParamKind::Float: return "a float or {var: NAME}";
    case ParamKind::Int: return "a whole number or {var: NAME}";
    case ParamKind::Bool: return "true, false or {var: NAME}";
    case ParamKind::Vector: return "[x, y, z] or {var: NAME}";
    case ParamKind::Object: return "an object path or {var: NAME}";
    case ParamKind::Event: return "an event name";
    case ParamKind::OwnerOrObject: return "owner, an object path or {var: NAME}";
    case ParamKind::Text: return "text";
    case ParamKind::Variable: return "a variable name";
    case ParamKind::AnyValue: return "a value or {var: NAME}";
    case ParamKind::Template: return "a template name";
    case ParamKind::Operation: return "an operation name";
    case ParamKind::Component: return "a component class name";
    case ParamKind::Field: return "a field name";
    case ParamKind::Word: return "one of its words";
    case ParamKind::MachineFloat: return "a float variable of the target's machine";
  }
  // Reached only by a value outside the enumerators listed above.
  return "?";
}

// Compares names exactly and returns null when none matches. The pointer goes into `params`, so
// changing that vector can invalidate it.
const ActionParamInfo* ActionClass::FindParam(std::string_view n) const {
  for (const ActionParamInfo& p : params) {
    if (p.name == n) return &p;
  }
  return nullptr;
}

}  // namespace bd
