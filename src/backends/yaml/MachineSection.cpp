/*
 * Turns the "machines" section into MachineDefs kept in the description's extensions, and later
 * checks that Machine components name one of them. ReadMachines hands each new machine to a
 * MachineReader, which reads variables first, then the names of the states, then their actions and
 * transitions, because the later parts refer to the earlier ones by index. Errors are collected in
 * ParseErrors and reading goes on where it can, so one load may report several. Names that depend
 * on the target object are only stored here as text.
 */
#include "backends/yaml/MachineSection.h"

#include <functional>
#include <memory>
#include <optional>

#include "backends/yaml/SceneSections.h"
#include "platform/core/ParseNumber.h"
#include "platform/machine/ActionClass.h"
#include "platform/machine/ActionRegistry.h"
#include "platform/machine/MachineDef.h"

namespace bd {

namespace {

// `out` is written only once all three numbers have parsed, so a failed call leaves it as it was.
bool ParseVec3(const yaml::Node& n, Vec3& out) {
  if (!n.IsSequence() || n.size() != 3) return false;
  float v[3];
  for (size_t i = 0; i < 3; ++i) {
    if (!n[i].IsScalar() || !ParseNumber(n[i].Scalar(), v[i])) return false;
  }
  out = {v[0], v[1], v[2]};
  return true;
}

/// A loosely typed literal: whole number, float, true/false, [x, y, z] or text ("100" in quotes is
/// text).
Value ParseLoose(const yaml::Node& n) {
  // The empty value stands both for "nothing given" and for "not readable"; ReadParam tells them
  // apart by asking whether the node was null.
  if (!n || n.IsNull()) return {};
  Vec3 v;
  if (ParseVec3(n, v)) return v;
  if (!n.IsScalar()) return {};
  if (n.Tag() == "!") return n.Scalar();  // quoted: text even when it reads as a number
  int i;
  float f;
  // Whole numbers are tried before floats, so 3 gives an int and 3.5 a float. The other way round,
  // 3 would become a float too.
  if (ParseNumber(n.Scalar(), i)) return i;
  if (ParseNumber(n.Scalar(), f)) return f;
  if (n.Scalar() == "true") return true;
  if (n.Scalar() == "false") return false;
  return n.Scalar();
}

/// Reads one machine; `name` is its key.
class MachineReader {
 public:
  MachineReader(const ActionRegistry& actions, SceneDesc& desc, ParseErrors& errors)
      : actions_(actions), desc_(desc), errors_(errors) {}

  // Fills `m` in place. After an error it may be only partly filled, which is why the references
  // below are looked up with care for missing entries.
  void Read(const std::string& name, const yaml::Node& node, MachineDef& m) {
    m.name = name;
    m.loc = errors_.Loc(node);
    if (!node.IsMap()) {
      errors_.Add(node, "machine " + name + " is a map with variables, start and states");
      return;
    }
    // An unknown key is reported but does not stop the reading, so mistakes further down show up
    // in the same load.
    for (const auto& kv : node) {
      const std::string key = kv.first.Scalar();
      if (key != "variables" && key != "start" && key != "states") {
        errors_.Add(kv.first, "machines have no key \"" + key + "\" (variables, start, states)");
      }
    }
    // Variables come before states wherever they stand in the file, since actions turn variable
    // names into indices as they are read.
    if (const yaml::Node vars = node["variables"]) ReadVariables(vars, m);
    const yaml::Node states = node["states"];
    if (!states || !states.IsMap() || states.size() == 0) {
      errors_.Add(states ? states : node, "machine " + name + " needs states: a map from state name to state");
      return;
    }
    // First pass: names only. A transition in the first state may lead to the last one, and
    // StateIndex can find it only if all the names are in place.
    for (const auto& kv : states) {
      StateDef s;
      s.name = kv.first.Scalar();
      for (const StateDef& other : m.states) {
        // A repeated name is reported and the state is still added. Skipping it would shift the
        // indices the second pass counts on.
        if (other.name == s.name) errors_.Add(kv.first, "a second state named \"" + s.name + "\"");
      }
      m.states.push_back(std::move(s));
    }
    // Second pass over the same map in the same order, so the i-th entry belongs to m.states[i]:
    // with states idle and run, run is read into index 1.
    size_t i = 0;
    for (const auto& kv : states) ReadState(kv.second, m, m.states[i++]);
    if (const yaml::Node start = node["start"]) {
      m.start = StateIndex(m, start);
      // StateIndex has reported the bad name; 0 keeps the index valid, since at least one state
      // exists by now.
      if (m.start < 0) m.start = 0;
    }
  }

 private:
  // Gives the index of the first state with that name, or reports the node and gives -1. Callers
  // must test for -1 before storing the result.
  int StateIndex(const MachineDef& m, const yaml::Node& n) {
    if (n.IsScalar()) {
      for (size_t i = 0; i < m.states.size(); ++i) {
        if (m.states[i].name == n.Scalar()) return static_cast<int>(i);
      }
    }
    // A list or map has no text to quote, so the message shows "?" in its place.
    errors_.Add(n, "machine " + m.name + " has no state \"" + (n.IsScalar() ? n.Scalar() : std::string("?")) + "\"");
    return -1;
  }

  void ReadVariables(const yaml::Node& vars, MachineDef& m) {
    if (!vars.IsMap()) {
      errors_.Add(vars, "variables is a map like \"speed: {float: 14}\"");
      return;
    }
    // The words a scene may use for a variable's type, each with its VarType; the error text
    // further down has to list the same ones.
    constexpr std::pair<const char*, VarType> kTypes[] = {{"float", VarType::Float}, {"int", VarType::Int},
                                                          {"bool", VarType::Bool},   {"vector", VarType::Vector},
                                                          {"object", VarType::Object}};
    for (const auto& kv : vars) {
      VariableDef v;
      v.name = kv.first.Scalar();
      if (m.FindVariable(v.name) >= 0) errors_.Add(kv.first, "a second variable named \"" + v.name + "\"");
      const yaml::Node typed = kv.second;
      // The single key is the type and its value the start value: speed: {float: 14} gives type
      // Float and initial 14.
      bool ok = typed.IsMap() && typed.size() == 1;
      if (ok) {
        const std::string type = typed.begin()->first.Scalar();
        const yaml::Node value = typed.begin()->second;
        // Back to false until a type matches, so an unknown type word ends in the same error as a
        // bad value.
        ok = false;
        for (const auto& [tn, tt] : kTypes) {
          if (type != tn) continue;
          v.type = tt;
          ok = ReadInitial(value, v);
        }
      }
      if (!ok) {
        errors_.Add(typed, "variable " + v.name + " must be {float: 1.5}, {int: 2}, {bool: true}, {vector: [x, y, z]} or {object: PATH}");
        // A variable that could not be read is left out, so an action that uses it is reported as
        // well.
        continue;
      }
      m.variables.push_back(std::move(v));
    }
  }

  // Needs v.type set already. False makes ReadVariables report the general shape of a variable;
  // true means the value was stored or the problem has been reported here.
  bool ReadInitial(const yaml::Node& n, VariableDef& v) {
    const std::string s = n.IsScalar() ? n.Scalar() : "";
    switch (v.type) {
      case VarType::Float: {
        float f = 0;
        // A null value is allowed and keeps the 0 above, so {float: } declares a variable that
        // starts at zero.
        if (!n.IsNull() && !ParseNumber(s, f)) return false;
        v.initial = f;
        return true;
      }
      case VarType::Int: {
        int i = 0;
        if (!n.IsNull() && !ParseNumber(s, i)) return false;
        v.initial = i;
        return true;
      }
      case VarType::Bool:
        if (!n.IsNull() && s != "true" && s != "false") return false;
        // Null leaves `s` unequal to "true", so the variable starts as false.
        v.initial = s == "true";
        return true;
      case VarType::Vector: {
        Vec3 p;
        if (!n.IsNull() && !ParseVec3(n, p)) return false;
        v.initial = p;
        return true;
      }
      case VarType::Object:
        if (n.IsNull()) {
          v.initial = ObjectRef();
          return true;
        }
        if (!n.IsScalar()) return false;
        {
          ObjectPath path;
          // True although the path is bad: ReadObjectPath has added its own error, and false would
          // put a second, less exact one on the same variable.
          if (!ReadObjectPath(n, "variable " + v.name, errors_, path)) return true;  // reported
          if (!SceneHasObjectPath(desc_, path)) errors_.Add(n, "variable " + v.name + ": no object \"" + s + "\"");
          v.initial = std::move(path);
        }
        return true;
    }
    return false;
  }

  // Relies on `m` already holding every variable and every state name, which Read sees to before
  // its second pass.
  void ReadState(const yaml::Node& node, const MachineDef& m, StateDef& s) {
    if (node.IsNull()) return;  // a state that does nothing
    if (!node.IsMap()) {
      errors_.Add(node, "state " + s.name + " is a map with actions and transitions");
      return;
    }
    for (const auto& kv : node) {
      const std::string key = kv.first.Scalar();
      if (key != "actions" && key != "transitions") {
        errors_.Add(kv.first, "states have no key \"" + key + "\" (actions, transitions)");
      }
    }
    if (const yaml::Node actions = node["actions"]) {
      if (!actions.IsSequence()) {
        errors_.Add(actions, "actions is a list like \"- Wait: {time: 1, finishEvent: go}\"");
      } else {
        for (const auto& a : actions) ReadAction(a, m, s);
      }
    }
    if (const yaml::Node tr = node["transitions"]) {
      if (!tr.IsMap()) {
        errors_.Add(tr, "transitions is a map from event to state");
        return;
      }
      for (const auto& kv : tr) {
        // A transition to an unknown state is reported and dropped, so what is stored in
        // s.transitions is always an index into m.states.
        const int to = StateIndex(m, kv.second);
        if (to >= 0) s.transitions[kv.first.Scalar()] = to;
      }
    }
  }

  void ReadAction(const yaml::Node& node, const MachineDef& m, StateDef& s) {
    if (!node.IsMap() || node.size() != 1) {
      errors_.Add(node, "an action is a map with one key, its class: \"- Wait: {time: 1}\"");
      return;
    }
    // The one key is the class and its value the parameters: in "- Wait: {time: 1}" the class is
    // Wait and the map holds time.
    const auto kv = *node.begin();
    const std::string className = kv.first.Scalar();
    ActionDef a;
    // The class has to be found first, because it says which parameters exist and of which kind
    // they are.
    a.cls = actions_.Find(className);
    a.loc = errors_.Loc(kv.first);
    if (!a.cls) {
      errors_.Add(kv.first, "unknown action \"" + className + "\"");
      return;
    }
    const yaml::Node params = kv.second;
    // An action written without parameters, such as "- Wait:", is accepted and gets an empty list.
    if (params && !params.IsNull()) {
      if (!params.IsMap()) {
        errors_.Add(params, className + " takes a map of parameters");
        return;
      }
      for (const auto& p : params) {
        const ActionParamInfo* info = a.cls->FindParam(p.first.Scalar());
        if (!info) {
          errors_.Add(p.first, className + " has no parameter \"" + p.first.Scalar() + "\"");
          // Only this parameter is skipped; the others of the action are still read and checked.
          continue;
        }
        ParamDesc d;
        d.param = info;
        d.loc = errors_.Loc(p.second);
        // A parameter that fails is left out, but the action itself is still added below so that
        // the rest of the state can be read.
        if (ReadParam(p.second, *info, m, className, d)) a.params.push_back(std::move(d));
      }
    }
    s.actions.push_back(std::move(a));
  }

  /// {var: NAME}: the variable's index when it exists and has the type; reports otherwise.
  bool ReadVar(const yaml::Node& n, const MachineDef& m, const std::string& what, std::optional<VarType> type, ParamDesc& d) {
    const yaml::Node name = n["var"];
    // -1 covers a missing name, a name that is no scalar and a name the machine does not have; all
    // three give the error below.
    const int i = name && name.IsScalar() ? m.FindVariable(name.Scalar()) : -1;
    if (i < 0) {
      errors_.Add(n, what + ": machine " + m.name + " has no variable \"" + (name && name.IsScalar() ? name.Scalar() : "?") + "\"");
      return false;
    }
    const VarType actual = m.variables[static_cast<size_t>(i)].type;
    // Without a `type` any variable will do, which AnyValue uses. Otherwise the types must be
    // equal: an int variable is refused for a Float parameter.
    if (type && actual != *type) {
      errors_.Add(n, what + ": variable " + name.Scalar() + " is " + ToString(actual) + ", not " + ToString(*type));
      return false;
    }
    d.mode = ParamDesc::Mode::Variable;
    d.variable = i;
    return true;
  }

  // Fills `d` with a literal, a variable's index, an object path or the owner, depending on the
  // kind. On false an error has been added and the caller must drop `d`.
  bool ReadParam(const yaml::Node& n, const ActionParamInfo& info, const MachineDef& m, const std::string& cls, ParamDesc& d) {
    const std::string what = cls + "." + info.name;
    // {var: speed} counts as a reference; a map with a second key does not and goes on to fail as
    // a literal. Kinds that take no reference never look at this.
    const bool isVarRef = n.IsMap() && n.size() == 1 && n["var"];
    // Always returns false, so that a case can report and leave in one statement.
    auto fail = [&] {
      errors_.Add(n, what + " must be " + ToString(info.kind));
      return false;
    };
    // Empty for lists, maps and null, so cases that accept any text must test IsScalar themselves.
    const std::string s = n.IsScalar() ? n.Scalar() : "";
    switch (info.kind) {
      case ParamKind::Float: {
        if (isVarRef) return ReadVar(n, m, what, VarType::Float, d);
        float f;
        if (!n.IsScalar() || !ParseNumber(s, f)) return fail();
        d.literal = f;
        return true;
      }
      case ParamKind::Int: {
        if (isVarRef) return ReadVar(n, m, what, VarType::Int, d);
        int i;
        if (!n.IsScalar() || !ParseNumber(s, i)) return fail();
        d.literal = i;
        return true;
      }
      case ParamKind::Bool:
        if (isVarRef) return ReadVar(n, m, what, VarType::Bool, d);
        if (s != "true" && s != "false") return fail();
        d.literal = s == "true";
        return true;
      case ParamKind::Vector: {
        if (isVarRef) return ReadVar(n, m, what, VarType::Vector, d);
        Vec3 v;
        if (!ParseVec3(n, v)) return fail();
        d.literal = v;
        return true;
      }
      case ParamKind::Object:
      case ParamKind::OwnerOrObject:
        if (isVarRef) return ReadVar(n, m, what, VarType::Object, d);
        if (n.IsNull()) {
          d.mode = ParamDesc::Mode::Literal;  // none
          return true;
        }
        if (!n.IsScalar()) return fail();
        // The word owner is special only for OwnerOrObject; for a plain Object it is taken as an
        // object path like any other text.
        if (info.kind == ParamKind::OwnerOrObject && s == "owner") {
          d.mode = ParamDesc::Mode::Owner;
          return true;
        }
        {
          ObjectPath path;
          if (!ReadObjectPath(n, what, errors_, path)) return false;
          // Checked against the description as it stands at this moment, so the object has to be
          // in it before the machine is read.
          if (!SceneHasObjectPath(desc_, path)) {
            errors_.Add(n, what + ": no object \"" + s + "\"");
            return false;
          }
        }
        d.mode = ParamDesc::Mode::Path;
        // The text is kept, not the parsed path; the name check parses it again when it looks for
        // the target's components.
        d.path = s;
        return true;
      case ParamKind::Event:
      case ParamKind::Text:
      case ParamKind::Operation:
      case ParamKind::Component:
      case ParamKind::Field:
      case ParamKind::MachineFloat:
        // The names are checked against the scene once it is whole (NameCheck.cpp): the target
        // object may come later in the file.
        if (!n.IsScalar()) return fail();
        d.literal = s;
        return true;
      case ParamKind::Word: {
        if (!n.IsScalar()) return fail();
        // Gathered while searching, so that a word that matches nothing can be answered with the
        // full list, such as "a, b, c".
        std::string choices;
        for (const std::string& w : info.words) {
          if (w == s) {
            d.literal = s;
            return true;
          }
          choices += (choices.empty() ? "" : ", ") + w;
        }
        errors_.Add(n, what + ": \"" + s + "\" is not one of " + choices);
        return false;
      }
      case ParamKind::Template:
        if (!n.IsScalar()) return fail();
        // Looked up straight away, so the template must be in the description before the section
        // that uses it is read.
        if (desc_.templates.find(s) == desc_.templates.end()) {
          errors_.Add(n, what + ": no template \"" + s + "\"");
          return false;
        }
        d.literal = s;
        return true;
      // Here the parameter is itself the name of a variable, written bare instead of as {var:
      // NAME}, and a variable of any type is accepted.
      case ParamKind::Variable: {
        if (!n.IsScalar()) return fail();
        const int i = m.FindVariable(s);
        if (i < 0) {
          errors_.Add(n, what + ": machine " + m.name + " has no variable \"" + s + "\"");
          return false;
        }
        d.mode = ParamDesc::Mode::Variable;
        d.variable = i;
        return true;
      }
      case ParamKind::AnyValue:
        if (isVarRef) return ReadVar(n, m, what, std::nullopt, d);
        d.literal = ParseLoose(n);
        // A map or a list that is not three numbers comes back empty from ParseLoose and is an
        // error, while an explicit null is a proper empty value.
        if (!n.IsNull() && std::holds_alternative<std::monostate>(d.literal)) return fail();
        return true;
    }
    return fail();
  }

  // The reader keeps references only and lives no longer than one call of ReadMachines.
  const ActionRegistry& actions_;
  SceneDesc& desc_;
  ParseErrors& errors_;
};

void ReadMachines(const ActionRegistry& actions, const yaml::Node& section, SceneDesc& desc, ParseErrors& errors) {
  if (!section.IsMap()) {
    errors.Add(section, "machines is a map from machine name to machine");
    return;
  }
  // Included files may each bring machines: they all go into one table.
  std::shared_ptr<MachineDefs> defs;
  if (auto it = desc.extensions.find(MachineDefs::kSection); it != desc.extensions.end()) {
    // The extension is stored as const; the cast gives back a writable pointer that shares
    // ownership, so new machines land in the table the description already holds.
    defs = std::const_pointer_cast<MachineDefs>(std::static_pointer_cast<const MachineDefs>(it->second));
  } else {
    defs = std::make_shared<MachineDefs>();
    desc.extensions[MachineDefs::kSection] = defs;
  }
  MachineReader reader(actions, desc, errors);
  for (const auto& kv : section) {
    const std::string name = kv.first.Scalar();
    // Adds an empty machine or finds the existing one. A second machine of the same name is
    // reported and the first stays untouched.
    auto [it, added] = defs->machines.try_emplace(name);
    if (!added) {
      errors.Add(kv.first, "a second machine named \"" + name + "\"");
      continue;
    }
    reader.Read(name, kv.second, it->second);
  }
}

/// Every Machine component names a machine of the scene, so a typo stops the load rather than
/// the machine at run time.
void CheckMachineNames(const ObjectDesc& o, const MachineDefs* defs, ParseErrors& errors) {
  for (const ComponentDesc& c : o.components) {
    // A plain comparison by class name; other components are passed over.
    if (c.cls->name != "Machine") continue;
    for (const FieldDesc& f : c.fields) {
      if (f.field->name != "machine") continue;
      const std::string& name = std::get<std::string>(f.value);
      // Without any machines section the table is null, and every machine named is then reported
      // as missing.
      if (!defs || !defs->machines.count(name)) {
        errors.Add(f.loc, "Machine on " + o.name + ": no machine \"" + name + "\" in the machines section");
      }
    }
  }
  for (const ObjectDesc& child : o.children) CheckMachineNames(child, defs, errors);
}

void CheckScene(const SceneDesc& desc, ParseErrors& errors) {
  // Runs on the description rather than on the file, so it covers the machines of all the sections
  // that were merged.
  const MachineDefs* defs = MachineDefs::Of(desc);
  for (const ObjectDesc& o : desc.objects) CheckMachineNames(o, defs, errors);
  for (const auto& [name, t] : desc.templates) CheckMachineNames(t, defs, errors);
}

}  // namespace

void RegisterMachineSection(SceneSections& sections, const ActionRegistry& actions) {
  // Section and check are registered under the same key, but they are separate steps: the first
  // fills the table as a section is read, the second compares components with it.
  sections.AddSection(MachineDefs::kSection, [&actions](const yaml::Node& section, SceneDesc& desc, ParseErrors& errors) {
    ReadMachines(actions, section, desc, errors);
  });
  sections.AddCheck(MachineDefs::kSection, CheckScene);
}

}  // namespace bd
