/*
 * Checks names in a scene that would otherwise fail only in play: meshes, shapes, fixed words, and
 * the operations, components, fields and variables that buttons and machine actions refer to.
 * Checker walks the objects and then the templates, and runs the checks that fit each component's
 * class. For buttons and actions it first works out the target objects through Targets, then asks
 * what their components offer. Results for meshes and targets are remembered during the run, and
 * errors go through Report, which drops repeats. It needs the whole description, machines
 * included.
 */
#include "backends/yaml/NameCheck.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backends/yaml/SceneSections.h"
#include "platform/machine/ActionClass.h"
#include "platform/machine/MachineDef.h"
#include "platform/render/MeshData.h"
#include "platform/scene/ClassRegistry.h"
#include "platform/ui/UiShape.h"

namespace bd {

namespace {

/// The meshes a Renderer may name; each is checked to build, so the list cannot drift from them.
constexpr const char* kMeshNames[] = {"box", "sphere", "cylinder", "capsule", "plane"};

/// Component fields that hold one of a few words; anything else would fall back to a default in
/// play (a box collider, a centred label) without a word said.
struct WordField {
  const char* cls;
  const char* field;
  // Compared exactly, so "Box" is not accepted for "box". The message lists them in this order.
  std::vector<std::string> words;
};

const std::vector<WordField>& WordFields() {
  // Built on the first call and kept, because CheckWords asks for the table once for every
  // component.
  static const std::vector<WordField> fields = {
      {"Collider", "shape", {"box", "sphere", "capsule"}},
      {"Label", "align", {"left", "center", "right"}},
      {"CanvasAnchor", "edge", {"bottom", "top"}},
  };
  return fields;
}

/// An object of a description tree with the way up to its root, for matching paths.
struct Node {
  const ObjectDesc& desc;
  // Null at the root. It points at a Node on the stack of the calling Collect, so it holds only
  // while that call is running.
  const Node* parent;
};

// Visits the whole tree below `d` and adds every object at which the path ends, so several objects
// may match. It goes on into the children of a match too.
void Collect(const ObjectDesc& d, const Node* parent, const ObjectPath& path, std::vector<const ObjectDesc*>& out) {
  const Node here{d, parent};
  if (path.EndsAt(&here, [](const Node& n) -> const std::string& { return n.desc.name; },
                  [](const Node& n) { return n.parent; })) {
    out.push_back(&d);
  }
  for (const ObjectDesc& c : d.children) Collect(c, &here, path, out);
}

std::string Join(const std::vector<std::string>& names) {
  std::string all;
  for (const std::string& n : names) all += (all.empty() ? "" : ", ") + n;
  // Used in the "it has:" part of messages, where an empty list would leave the brackets bare.
  return all.empty() ? "none" : all;
}

class Checker {
 public:
  Checker(const SceneDesc& desc, const ClassRegistry& classes, ParseErrors& errors)
      : desc_(desc), classes_(classes), errors_(errors), machines_(MachineDefs::Of(desc)) {}

  void Run() {
    // The null root marks scene objects, whose paths are looked up in the scene alone; a template
    // passes itself along.
    for (const ObjectDesc& o : desc_.objects) Walk(o, o.name, nullptr);
    for (const auto& [name, t] : desc_.templates) Walk(t, t.name, &t);
  }

 private:
  /// The objects `path` names: inside the template first (a template's references resolve there
  /// first), then the scene.
  /// Remembered per path and template: one machine on many objects names the same targets from
  /// each of them.
  const std::vector<const ObjectDesc*>& Targets(const ObjectPath& path, const ObjectDesc* templateRoot) {
    // The template is part of the key because the same text may mean one object inside a template
    // and another in the scene.
    auto [at, added] = targets_.try_emplace({path.text(), templateRoot});
    if (!added) return at->second;
    std::vector<const ObjectDesc*>& found = at->second;
    if (templateRoot) Collect(*templateRoot, nullptr, path, found);
    // The scene is searched only if the template has no match at all: a template with its own Lamp
    // never reaches a Lamp in the scene.
    if (found.empty()) {
      for (const ObjectDesc& r : desc_.objects) Collect(r, nullptr, path, found);
    }
    // The reference stays good while more targets are added, since a std::map does not move its
    // entries.
    return found;
  }

  void Report(const SourceLoc& at, const std::string& message) {
    // A machine used by several objects would say the same thing for each of them.
    if (reported_.insert(at.Format() + message).second) errors_.Add(at, message);
  }

  // `path` grows on the way down, Menu then Menu/Play, and serves the messages only;
  // `templateRoot` stays the same for the whole tree.
  void Walk(const ObjectDesc& o, const std::string& path, const ObjectDesc* templateRoot) {
    for (const ComponentDesc& c : o.components) {
      const std::string& cls = c.cls->name;
      if (cls == "Renderer") CheckRenderer(c);
      if (cls == "Button" || cls == "Image") CheckUiShape(c);
      CheckWords(c);
      if (cls == "Button") CheckButton(o, path, c, templateRoot);
      if (cls == "Machine") CheckMachine(o, path, c, templateRoot);
    }
    for (const ObjectDesc& child : o.children) Walk(child, path + "/" + child.name, templateRoot);
  }

  void CheckRenderer(const ComponentDesc& c) {
    for (const FieldDesc& f : c.fields) {
      if (f.field->name != "mesh") continue;
      const std::string& mesh = std::get<std::string>(f.value);
      // Each name is built once: a level has hundreds of renderers and a handful of meshes.
      auto known = meshBuilds_.find(mesh);
      // A mesh counts as existing when BuildMesh gives it at least one vertex. The answer is kept
      // either way, so an unknown name is not built again.
      if (known == meshBuilds_.end()) known = meshBuilds_.emplace(mesh, !BuildMesh(mesh).vertices.empty()).first;
      if (!known->second) {
        // This list is only for the message; whether a name is accepted rests on the build above.
        std::vector<std::string> names(std::begin(kMeshNames), std::end(kMeshNames));
        Report(f.loc, "Renderer.mesh: no mesh \"" + mesh + "\" (there are: " + Join(names) + ")");
      }
    }
  }

  void CheckUiShape(const ComponentDesc& c) {
    // A shape that is not set is left alone; only a written one is checked.
    if (const FieldDesc* f = FieldOf(c, "shape")) {
      const std::string& shape = std::get<std::string>(f->value);
      if (!IsUiShape(shape)) {
        Report(f->loc, c.cls->name + ".shape: no shape \"" + shape + "\" (there are: " + std::string(kUiShapeNames) + ")");
      }
    }
  }

  void CheckWords(const ComponentDesc& c) {
    for (const WordField& w : WordFields()) {
      if (c.cls->name != w.cls) continue;
      const FieldDesc* f = FieldOf(c, w.field);
      // A field the scene leaves out keeps its default and needs no check.
      if (!f) continue;
      const std::string& word = std::get<std::string>(f->value);
      if (std::find(w.words.begin(), w.words.end(), word) == w.words.end()) {
        Report(f->loc, c.cls->name + "." + w.field + ": \"" + word + "\" is not one of " + Join(w.words));
      }
    }
  }

  static const FieldDesc* FieldOf(const ComponentDesc& c, const char* name) {
    for (const FieldDesc& f : c.fields) {
      if (f.field->name == name) return &f;
    }
    return nullptr;
  }

  /// Every operation of the objects' components, as "Class.Operation".
  static std::vector<std::string> OperationsOf(const std::vector<const ObjectDesc*>& targets) {
    // Repeats stay in: two targets with the same component list its operations twice in the
    // message.
    std::vector<std::string> all;
    for (const ObjectDesc* t : targets) {
      for (const ComponentDesc& c : t->components) {
        for (const OperationInfo& op : c.cls->operations) all.push_back(c.cls->name + "." + op.name);
      }
    }
    return all;
  }

  // One target with the operation is enough, even when the path matched several objects.
  // HasComponent follows the same rule.
  static bool HasOperation(const std::vector<const ObjectDesc*>& targets, const std::string& name) {
    for (const ObjectDesc* t : targets) {
      for (const ComponentDesc& c : t->components) {
        if (c.cls->FindOperation(name)) return true;
      }
    }
    return false;
  }

  static std::vector<std::string> ComponentsOf(const std::vector<const ObjectDesc*>& targets) {
    std::vector<std::string> all;
    for (const ObjectDesc* t : targets) {
      for (const ComponentDesc& c : t->components) all.push_back(c.cls->name);
    }
    return all;
  }

  static bool HasComponent(const std::vector<const ObjectDesc*>& targets, const std::string& name) {
    for (const ObjectDesc* t : targets) {
      for (const ComponentDesc& c : t->components) {
        if (c.cls->name == name) return true;
      }
    }
    return false;
  }

  void CheckButton(const ObjectDesc& o, const std::string& path, const ComponentDesc& c, const ObjectDesc* templateRoot) {
    // With no target field, or an empty one, the button acts on its own object, and messages then
    // show its path.
    std::vector<const ObjectDesc*> targets{&o};
    std::string targetName = path;
    if (const FieldDesc* t = FieldOf(c, "target")) {
      const auto* p = std::get_if<ObjectPath>(&t->value);
      if (p && !p->empty()) {
        // Copies the remembered list, because `targets` may also hold just the button itself.
        targets = Targets(*p, templateRoot);
        targetName = p->text();
        if (targets.empty()) return;  // the loader reports the path itself
      }
    }
    if (const FieldDesc* op = FieldOf(c, "operation")) {
      const std::string& name = std::get<std::string>(op->value);
      if (!name.empty() && !HasOperation(targets, name)) {
        Report(op->loc, "Button.operation on " + path + ": " + targetName + " has no operation \"" + name +
                            "\" (it has: " + Join(OperationsOf(targets)) + ")");
      }
    }
    if (const FieldDesc* ev = FieldOf(c, "event")) {
      const std::string& name = std::get<std::string>(ev->value);
      // An event reaches a target through an operation called SendEvent, so having that operation
      // is the test. Whether any state reacts to the event is not looked at.
      if (!name.empty() && !HasOperation(targets, "SendEvent")) {
        Report(ev->loc, "Button.event on " + path + ": " + targetName + " has no state machine for event \"" + name +
                            "\" (it has: " + Join(ComponentsOf(targets)) + ")");
      }
    }
  }

  // Runs once for each object that uses the machine, since "owner" is a different object each time
  // and may have other components.
  void CheckMachine(const ObjectDesc& o, const std::string& path, const ComponentDesc& c, const ObjectDesc* templateRoot) {
    const FieldDesc* m = FieldOf(c, "machine");
    if (!m || !machines_) return;
    const auto it = machines_->machines.find(std::get<std::string>(m->value));
    if (it == machines_->machines.end()) return;  // the machine section reports it
    for (const StateDef& s : it->second.states) {
      // Actions of every state are checked, whether or not a transition leads to that state.
      for (const ActionDef& a : s.actions) CheckAction(o, path, a, templateRoot);
    }
  }

  /// `name` is a float variable of a machine on one of `targets`.
  void CheckMachineFloat(const ParamDesc& p, const std::string& what, const std::vector<const ObjectDesc*>& targets,
                         const std::string& targetName, const std::string& name) {
    // Gathered on the way for the message: the search returns at the first match, so the list is
    // used only when nothing matched.
    std::vector<std::string> floats;
    // Tells the two errors apart: a target with no Machine at all, and one whose machines lack the
    // variable.
    bool machine = false;
    for (const ObjectDesc* t : targets) {
      for (const ComponentDesc& c : t->components) {
        const FieldDesc* m = c.cls->name == "Machine" ? FieldOf(c, "machine") : nullptr;
        if (!m) continue;
        machine = true;
        if (!machines_) return;
        const auto it = machines_->machines.find(std::get<std::string>(m->value));
        if (it == machines_->machines.end()) return;  // reported with the machine
        for (const VariableDef& v : it->second.variables) {
          // An int variable of the same name does not count, and it is not listed either.
          if (v.type != VarType::Float) continue;
          if (v.name == name) return;
          floats.push_back(v.name);
        }
      }
    }
    Report(p.loc, machine ? what + ": the machine on " + targetName + " has no float variable \"" + name +
                                "\" (it has: " + Join(floats) + ")"
                          : what + ": " + targetName + " has no Machine");
  }

  void CheckAction(const ObjectDesc& owner, const std::string& ownerPath, const ActionDef& a,
                   const ObjectDesc* templateRoot) {
    // The target: the owner unless gameObject says otherwise; a variable is only known in play.
    std::vector<const ObjectDesc*> targets{&owner};
    std::string targetName = ownerPath;
    // Kept from the first loop because a field is checked against the class named by "component",
    // which may come after it in the parameter list.
    const ParamDesc* component = nullptr;
    bool targetGiven = false;
    bool byTag = false;
    // The second loop relies on all of this being settled, as the parameters may stand in any
    // order.
    for (const ParamDesc& p : a.params) {
      if (p.param->name == "component") component = &p;
      if (p.param->name == "tag") byTag = true;
      if (p.param->name != "gameObject" || p.param->kind != ParamKind::OwnerOrObject) continue;
      targetGiven = true;
      if (p.mode == ParamDesc::Mode::Path) {
        if (auto path = ObjectPath::Parse(p.path)) targets = Targets(*path, templateRoot);
        targetName = p.path;
      } else if (p.mode != ParamDesc::Mode::Owner) {
        // Also covers a gameObject written as null, which is stored as a literal: with no object
        // there is nothing to compare names with.
        targets.clear();
      }
    }
    // An action on the objects of a tag has no target to check: they are known only in play.
    if (byTag) targets.clear();
    // When false, only the checks that need no object remain: whether the component class exists
    // and whether it has the field.
    const bool known = !targets.empty();
    const std::string what = a.cls->name + ".";
    for (const ParamDesc& p : a.params) {
      const std::string* name = std::get_if<std::string>(&p.literal);
      // Numbers, vectors and the like hold no name to check.
      if (!name) continue;
      switch (p.param->kind) {
        case ParamKind::Component:
          // The class itself is looked up first, so a misspelt one is reported even when the
          // target is not known.
          if (!classes_.Find(*name)) {
            Report(p.loc, what + p.param->name + ": no component class \"" + *name + "\"");
          } else if (known && !HasComponent(targets, *name)) {
            Report(p.loc, what + p.param->name + ": " + targetName + " has no " + *name +
                              " (it has: " + Join(ComponentsOf(targets)) + ")");
          }
          break;
        case ParamKind::Field: {
          // Only a component given as text can be used here; without one there is no class to look
          // the field up in.
          const std::string* cls = component ? std::get_if<std::string>(&component->literal) : nullptr;
          const ClassInfo* info = cls ? classes_.Find(*cls) : nullptr;
          if (!info) break;  // reported with the component
          if (!info->FindField(*name)) {
            std::vector<std::string> fields;
            for (const FieldInfo& f : info->fields) fields.push_back(f.name);
            Report(p.loc, what + p.param->name + ": " + info->name + " has no field \"" + *name + "\" (it has: " +
                              Join(fields) + ")");
          }
          break;
        }
        case ParamKind::MachineFloat:
          // Its action names no object by default: only a given one is checked.
          if (known && targetGiven) CheckMachineFloat(p, what + p.param->name, targets, targetName, *name);
          break;
        case ParamKind::Operation:
          // Any component of the target may offer the operation; the action does not say which.
          if (known && !HasOperation(targets, *name)) {
            Report(p.loc, what + p.param->name + ": " + targetName + " has no operation \"" + *name +
                              "\" (it has: " + Join(OperationsOf(targets)) + ")");
          }
          break;
        default: break;
      }
    }
  }

  const SceneDesc& desc_;
  const ClassRegistry& classes_;
  ParseErrors& errors_;
  const MachineDefs* machines_;
  // Place and text of each error given so far, for Report.
  std::set<std::string> reported_;
  // Mesh name to whether it builds; filled by CheckRenderer.
  std::map<std::string, bool, std::less<>> meshBuilds_;
  // The lists point into desc_, so the description must stay unchanged while the Checker is in
  // use.
  std::map<std::pair<std::string, const ObjectDesc*>, std::vector<const ObjectDesc*>> targets_;
};

}  // namespace

void RegisterNameCheck(SceneSections& sections, const ClassRegistry& classes) {
  sections.AddCheck("names", [&classes](const SceneDesc& desc, ParseErrors& errors) {
    // A new Checker for each scene, so nothing remembered from one description is used for
    // another. `classes` is held by reference and must outlive the registered check.
    Checker(desc, classes, errors).Run();
  });
}

}  // namespace bd
