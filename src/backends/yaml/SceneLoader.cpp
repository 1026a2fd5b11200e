#include "backends/yaml/SceneLoader.h"

#include <yaml-cpp/yaml.h>

#include <charconv>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "backends/yaml/SceneSections.h"

namespace bd {

// Errors and sections ----------------------------------------------------------------------------

void ParseErrors::Add(const YAML::Mark& at, const std::string& message) {
  std::string place = file_;
  if (at.line >= 0) place += ":" + std::to_string(at.line + 1) + ":" + std::to_string(at.column + 1);
  errors_.push_back(place + ": " + message);
}

void ParseErrors::Add(const YAML::Node& at, const std::string& message) { Add(at.Mark(), message); }

SourceLoc ParseErrors::Loc(const YAML::Node& at) const {
  const YAML::Mark m = at.Mark();
  return {file_, m.line >= 0 ? m.line + 1 : 0, m.line >= 0 ? m.column + 1 : 0};
}

namespace {

std::map<std::string, SceneSectionReader>& Sections() {
  static std::map<std::string, SceneSectionReader> sections;
  return sections;
}

std::map<std::string, SceneCheck>& Checks() {
  static std::map<std::string, SceneCheck> checks;
  return checks;
}

/// One object of a description tree with its chain of names, for checking paths.
struct Named {
  const ObjectDesc* desc;
  std::vector<const std::string*> chain;  // root first
};

void Flatten(const ObjectDesc& d, std::vector<const std::string*> chain, std::vector<Named>& out) {
  chain.push_back(&d.name);
  out.push_back({&d, chain});
  for (const ObjectDesc& c : d.children) Flatten(c, chain, out);
}

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream ss(path);
  std::string part;
  while (std::getline(ss, part, '/')) parts.push_back(part);
  if (parts.empty()) parts.push_back("");
  return parts;
}

bool PathMatches(const Named& n, const std::vector<std::string>& parts) {
  if (parts.size() > n.chain.size()) return false;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (*n.chain[n.chain.size() - 1 - i] != parts[parts.size() - 1 - i]) return false;
  }
  return true;
}

bool AnyMatches(const std::vector<Named>& all, const std::string& path) {
  const auto parts = SplitPath(path);
  for (const Named& n : all) {
    if (PathMatches(n, parts)) return true;
  }
  return false;
}

bool ParseInt(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool ParseFloat(const std::string& s, float& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

const std::set<std::string> kObjectKeys = {"name", "tag", "layer", "active", "position", "rotation",
                                           "scale", "components", "children"};

/// Reads one file. Paths and template names are checked once everything is read.
class Reader {
 public:
  Reader(const ClassRegistry& registry, const std::string& file) : registry_(registry), errors_(file) {}

  /// Reads `root` (from `file`) and every file it includes, as one scene.
  SceneLoadResult Read(const std::string& file, const YAML::Node& root) {
    auto desc = std::make_shared<SceneDesc>();
    desc->file = file;
    desc_ = desc.get();
    CollectDocs(file, root, 0);
    // Template names of every file first, so templates may refer to each other in any order.
    for (const Doc& doc : docs_) {
      errors_.SetFile(doc.file);
      for (const auto& kv : doc.root) {
        const std::string key = kv.first.Scalar();
        if (key == "objects" || key == "templates" || key == "settings" || key == "include" || Sections().count(key)) {
          continue;
        }
        errors_.Add(kv.first, "unknown section \"" + key + "\"");
      }
      const YAML::Node templates = doc.root["templates"];
      if (!templates) continue;
      if (!templates.IsMap()) {
        errors_.Add(templates, "templates is a map from template name to object");
        continue;
      }
      for (const auto& kv : templates) {
        if (!desc->templates.emplace(kv.first.Scalar(), ObjectDesc{}).second) {
          errors_.Add(kv.first, "a second template named \"" + kv.first.Scalar() + "\"");
        }
      }
    }
    for (const Doc& doc : docs_) {
      errors_.SetFile(doc.file);
      if (const YAML::Node settings = doc.root["settings"]) ReadSettings(settings, desc->settings);
      const YAML::Node templates = doc.root["templates"];
      if (!templates || !templates.IsMap()) continue;
      for (const auto& kv : templates) {
        ObjectDesc& t = desc->templates[kv.first.Scalar()];
        if (!t.loc.file.empty()) continue;  // a duplicate, already reported
        ReadObject(kv.second, t, kv.first.Scalar());
        pendingTemplatePaths_.emplace_back(&t, std::move(pendingPaths_));
        pendingPaths_.clear();
      }
    }
    for (const Doc& doc : docs_) {
      errors_.SetFile(doc.file);
      const YAML::Node objects = doc.root["objects"];
      if (!objects) continue;
      if (!objects.IsSequence()) {
        errors_.Add(objects, "objects is a list of objects");
        continue;
      }
      for (const auto& o : objects) {
        desc->objects.emplace_back();
        ReadObject(o, desc->objects.back(), "");
      }
    }
    CheckPaths(*desc);
    for (const Doc& doc : docs_) {
      errors_.SetFile(doc.file);
      for (const auto& [key, reader] : Sections()) {
        if (const YAML::Node section = doc.root[key]) reader(section, *desc, errors_);
      }
    }
    for (const auto& [name, check] : Checks()) check(*desc, errors_);
    return Finish(desc);
  }

  ParseErrors& errors() { return errors_; }

 private:
  struct Doc {
    std::string file;
    YAML::Node root;
  };

  /// The file itself, then its includes in order (each once), depth first.
  void CollectDocs(const std::string& file, const YAML::Node& root, int depth) {
    errors_.SetFile(file);
    if (!root.IsMap()) {
      if (!root.IsNull()) errors_.Add(root, "a scene file is a map with objects, templates and settings");
      return;
    }
    docs_.push_back({file, root});
    const YAML::Node include = root["include"];
    if (!include) return;
    if (!include.IsSequence()) {
      errors_.Add(include, "include is a list of scene files, relative to this one");
      return;
    }
    const std::string dir = file.find('/') == std::string::npos ? "" : file.substr(0, file.rfind('/') + 1);
    for (const auto& entry : include) {
      errors_.SetFile(file);
      if (!entry.IsScalar()) {
        errors_.Add(entry, "include entries are file names");
        continue;
      }
      const std::string path = entry.Scalar().starts_with('/') ? entry.Scalar() : dir + entry.Scalar();
      if (!included_.insert(path).second) continue;
      if (depth > 8) {
        errors_.Add(entry, "includes nest too deep");
        continue;
      }
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        errors_.Add(entry, "cannot open included file \"" + path + "\"");
        continue;
      }
      std::stringstream ss;
      ss << in.rdbuf();
      try {
        CollectDocs(path, YAML::Load(ss.str()), depth + 1);
      } catch (const YAML::ParserException& e) {
        errors_.SetFile(path);
        errors_.Add(e.mark, e.msg);
      }
    }
  }

  struct PendingPath {
    std::string path;
    SourceLoc loc;
    std::string what;
  };

  SceneLoadResult Finish(std::shared_ptr<SceneDesc> desc) {
    SceneLoadResult r;
    r.errors = std::move(errors_.list());
    if (r.errors.empty()) r.desc = std::move(desc);
    return r;
  }

  void ReadSettings(const YAML::Node& node, SceneSettings& s) {
    if (!node.IsMap()) {
      errors_.Add(node, "settings is a map");
      return;
    }
    for (const auto& kv : node) {
      const std::string key = kv.first.Scalar();
      Value v;
      if (key == "fogColor") {
        if (ReadValue(kv.second, ValueType::Colour, v, key)) s.fogColor = std::get<Rgba>(v);
      } else if (key == "fog") {
        if (ReadValue(kv.second, ValueType::Bool, v, key)) s.fog = std::get<bool>(v);
      } else if (key == "fogStart") {
        if (ReadValue(kv.second, ValueType::Float, v, key)) s.fogStart = std::get<float>(v);
      } else if (key == "fogEnd") {
        if (ReadValue(kv.second, ValueType::Float, v, key)) s.fogEnd = std::get<float>(v);
      } else {
        errors_.Add(kv.first, "unknown setting \"" + key + "\"");
      }
    }
  }

  void ReadObject(const YAML::Node& node, ObjectDesc& d, const std::string& defaultName) {
    d.loc = errors_.Loc(node);
    d.name = defaultName;
    if (!node.IsMap()) {
      errors_.Add(node, "an object is a map with name, tag, components, children, ...");
      return;
    }
    for (const auto& kv : node) {
      if (!kObjectKeys.count(kv.first.Scalar())) {
        errors_.Add(kv.first, "objects have no key \"" + kv.first.Scalar() + "\"");
      }
    }
    Value v;
    if (node["name"] && ReadValue(node["name"], ValueType::Text, v, "name")) d.name = std::get<std::string>(v);
    if (d.name.empty()) errors_.Add(node, "an object needs a name");
    if (d.name.find('/') != std::string::npos) errors_.Add(node["name"], "object names cannot hold '/'");
    if (node["tag"] && ReadValue(node["tag"], ValueType::Text, v, "tag")) d.tag = std::get<std::string>(v);
    if (node["layer"] && ReadValue(node["layer"], ValueType::Int, v, "layer")) {
      d.layer = std::get<int>(v);
      if (d.layer < 0 || d.layer > 31) errors_.Add(node["layer"], "layer must be 0..31");
    }
    if (node["active"] && ReadValue(node["active"], ValueType::Bool, v, "active")) d.active = std::get<bool>(v);
    if (node["position"] && ReadValue(node["position"], ValueType::Vec3, v, "position")) d.position = std::get<Vec3>(v);
    if (node["rotation"] && ReadValue(node["rotation"], ValueType::Vec3, v, "rotation")) d.rotation = std::get<Vec3>(v);
    if (node["scale"] && ReadValue(node["scale"], ValueType::Vec3, v, "scale")) d.scale = std::get<Vec3>(v);
    if (const YAML::Node comps = node["components"]) {
      if (!comps.IsSequence()) {
        errors_.Add(comps, "components is a list of entries like \"- Label: {text: Hi}\"");
      } else {
        for (const auto& c : comps) ReadComponent(c, d);
      }
    }
    if (const YAML::Node children = node["children"]) {
      if (!children.IsSequence()) {
        errors_.Add(children, "children is a list of objects");
      } else {
        for (const auto& c : children) {
          d.children.emplace_back();
          ReadObject(c, d.children.back(), "");
        }
      }
    }
  }

  void ReadComponent(const YAML::Node& node, ObjectDesc& d) {
    if (!node.IsMap() || node.size() != 1) {
      errors_.Add(node, "a component is a map with one key, its class: \"- Label: {text: Hi}\"");
      return;
    }
    const auto kv = *node.begin();
    const std::string className = kv.first.Scalar();
    const ClassInfo* cls = registry_.Find(className);
    if (!cls) {
      errors_.Add(kv.first, "unknown behaviour \"" + className + "\"");
      return;
    }
    ComponentDesc cd;
    cd.cls = cls;
    cd.loc = errors_.Loc(kv.first);
    const YAML::Node fields = kv.second;
    if (fields && !fields.IsNull()) {
      if (!fields.IsMap()) {
        errors_.Add(fields, className + " takes a map of field values");
      } else {
        for (const auto& f : fields) ReadField(*cls, f.first, f.second, cd);
      }
    }
    d.components.push_back(std::move(cd));
  }

  void ReadField(const ClassInfo& cls, const YAML::Node& key, const YAML::Node& value, ComponentDesc& cd) {
    const std::string name = key.Scalar();
    if (name == "enabled") {
      Value v;
      if (ReadValue(value, ValueType::Bool, v, cls.name + ".enabled")) cd.enabled = std::get<bool>(v);
      return;
    }
    const FieldInfo* field = cls.FindField(name);
    if (!field) {
      errors_.Add(key, cls.name + " has no field \"" + name + "\"");
      return;
    }
    if (field->readOnly) {
      errors_.Add(key, cls.name + "." + name + " is kept by the behaviour and cannot be set in a scene");
      return;
    }
    FieldDesc fd;
    fd.field = field;
    fd.loc = errors_.Loc(value);
    if (!ReadValue(value, field->type, fd.value, cls.name + "." + name)) return;
    cd.fields.push_back(std::move(fd));
  }

  /// Converts `node` to `type`; reports and returns false when it does not fit.
  bool ReadValue(const YAML::Node& node, ValueType type, Value& out, const std::string& what = "value") {
    auto fail = [&](const std::string& detail = "") {
      errors_.Add(node, what + " must be " + ToString(type) + detail);
      return false;
    };
    auto scalar = [&]() -> const std::string* { return node.IsScalar() ? &node.Scalar() : nullptr; };
    auto numbers = [&](size_t minCount, size_t maxCount, std::vector<float>& vals) {
      if (!node.IsSequence() || node.size() < minCount || node.size() > maxCount) return false;
      for (const auto& n : node) {
        float f;
        if (!n.IsScalar() || !ParseFloat(n.Scalar(), f)) return false;
        vals.push_back(f);
      }
      return true;
    };
    switch (type) {
      case ValueType::Int: {
        int i;
        if (!scalar() || !ParseInt(*scalar(), i)) return fail();
        out = i;
        return true;
      }
      case ValueType::Float: {
        float f;
        if (!scalar() || !ParseFloat(*scalar(), f)) return fail();
        out = f;
        return true;
      }
      case ValueType::Bool:
        if (!scalar() || (*scalar() != "true" && *scalar() != "false")) return fail();
        out = *scalar() == "true";
        return true;
      case ValueType::Text:
        if (!scalar()) return fail();
        out = *scalar();
        return true;
      case ValueType::Vec2: {
        std::vector<float> v;
        if (!numbers(2, 2, v)) return fail();
        out = Vec2{v[0], v[1]};
        return true;
      }
      case ValueType::Vec3: {
        std::vector<float> v;
        if (!numbers(3, 3, v)) return fail();
        out = Vec3{v[0], v[1], v[2]};
        return true;
      }
      case ValueType::Colour:
      case ValueType::Colour8: {
        std::vector<float> v;
        if (!numbers(3, 4, v)) return fail();
        if (v.size() == 3) v.push_back(255);
        for (float c : v) {
          if (c < 0 || c > 255 || c != float(int(c))) return fail(" (each a whole number 0..255)");
        }
        const auto b = [&](int i) { return static_cast<uint8_t>(v[i]); };
        if (type == ValueType::Colour) {
          out = Rgba::FromBytes(b(0), b(1), b(2), b(3));
        } else {
          out = Rgba8{b(0), b(1), b(2), b(3)};
        }
        return true;
      }
      case ValueType::Object:
        if (node.IsNull()) {
          out = ObjectRef();
          return true;
        }
        if (!scalar()) return fail();
        out = ObjectPath{*scalar()};
        pendingPaths_.push_back({*scalar(), errors_.Loc(node), what});
        return true;
      case ValueType::Template: {
        if (node.IsNull()) {
          out = TemplateRef{};
          return true;
        }
        if (!scalar()) return fail();
        TemplateRef t;
        if (!ResolveTemplate(node, t)) return false;
        out = t;
        return true;
      }
      case ValueType::TemplateList: {
        if (!node.IsSequence()) return fail();
        std::vector<TemplateRef> list;
        bool ok = true;
        for (const auto& n : node) {
          TemplateRef t;
          if (!n.IsScalar()) {
            errors_.Add(n, what + " entries must be template names");
            ok = false;
          } else if (ResolveTemplate(n, t)) {
            list.push_back(t);
          } else {
            ok = false;
          }
        }
        if (ok) out = std::move(list);
        return ok;
      }
      case ValueType::ObjectList: {
        if (!node.IsSequence()) return fail();
        std::vector<ObjectPath> list;
        for (const auto& n : node) {
          if (!n.IsScalar()) return fail();
          list.push_back({n.Scalar()});
          pendingPaths_.push_back({n.Scalar(), errors_.Loc(n), what});
        }
        out = std::move(list);
        return true;
      }
      case ValueType::IntList: {
        if (!node.IsSequence()) return fail();
        std::vector<int> list;
        for (const auto& n : node) {
          int i;
          if (!n.IsScalar() || !ParseInt(n.Scalar(), i)) return fail();
          list.push_back(i);
        }
        out = std::move(list);
        return true;
      }
      case ValueType::FloatList: {
        if (!node.IsSequence()) return fail();
        std::vector<float> list;
        for (const auto& n : node) {
          float f;
          if (!n.IsScalar() || !ParseFloat(n.Scalar(), f)) return fail();
          list.push_back(f);
        }
        out = std::move(list);
        return true;
      }
      case ValueType::ColourList: {
        if (!node.IsSequence()) return fail();
        std::vector<Rgba> list;
        for (const auto& n : node) {
          Value c;
          if (!ReadValue(n, ValueType::Colour, c, what + " entry")) return false;
          list.push_back(std::get<Rgba>(c));
        }
        out = std::move(list);
        return true;
      }
      case ValueType::None:
        return fail();
    }
    return fail();
  }

  bool ResolveTemplate(const YAML::Node& node, TemplateRef& out) {
    const auto it = desc_->templates.find(node.Scalar());
    if (it == desc_->templates.end()) {
      errors_.Add(node, "unknown template \"" + node.Scalar() + "\"");
      return false;
    }
    out = {&it->second, it->first};
    return true;
  }

  /// Object references resolve in their own tree first (a template's own parts), then among
  /// the scene's objects; one that resolves nowhere is an error.
  void CheckPaths(const SceneDesc& desc) {
    std::vector<Named> sceneObjects;
    for (const ObjectDesc& o : desc.objects) Flatten(o, {}, sceneObjects);
    for (const PendingPath& p : pendingPaths_) {
      if (!AnyMatches(sceneObjects, p.path)) Report(p);
    }
    for (const auto& [t, paths] : pendingTemplatePaths_) {
      std::vector<Named> own;
      Flatten(*t, {}, own);
      for (const PendingPath& p : paths) {
        if (!AnyMatches(own, p.path) && !AnyMatches(sceneObjects, p.path)) Report(p);
      }
    }
  }

  void Report(const PendingPath& p) {
    errors_.list().push_back(p.loc.Format() + ": " + p.what + ": no object \"" + p.path + "\"");
  }

  const ClassRegistry& registry_;
  ParseErrors errors_;
  SceneDesc* desc_ = nullptr;
  std::vector<Doc> docs_;
  std::set<std::string> included_;
  std::vector<PendingPath> pendingPaths_;
  std::vector<std::pair<const ObjectDesc*, std::vector<PendingPath>>> pendingTemplatePaths_;
};

}  // namespace

void RegisterSceneSection(const std::string& key, SceneSectionReader reader) {
  Sections()[key] = std::move(reader);
}

void RegisterSceneCheck(const std::string& name, SceneCheck check) { Checks()[name] = std::move(check); }

void ParseErrors::Add(const SourceLoc& at, const std::string& message) {
  errors_.push_back(at.Format() + ": " + message);
}

void ReadSceneSections(const YAML::Node& root, SceneDesc& desc, ParseErrors& errors) {
  for (const auto& [key, reader] : Sections()) {
    if (const YAML::Node section = root[key]) reader(section, desc, errors);
  }
}

bool SceneHasObjectPath(const SceneDesc& desc, const std::string& path) {
  std::vector<Named> all;
  for (const ObjectDesc& o : desc.objects) Flatten(o, {}, all);
  return AnyMatches(all, path);
}

SceneLoadResult SceneLoader::LoadString(const std::string& yaml, const std::string& name) const {
  Reader reader(registry_, name);
  YAML::Node root;
  try {
    root = YAML::Load(yaml);
  } catch (const YAML::ParserException& e) {
    reader.errors().Add(e.mark, e.msg);
    SceneLoadResult r;
    r.errors = std::move(reader.errors().list());
    return r;
  }
  return reader.Read(name, root);
}

SceneLoadResult SceneLoader::LoadFile(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SceneLoadResult r;
    r.errors.push_back(path + ": cannot open the scene file");
    return r;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // Messages name the file as given, so they point where the user looks.
  return LoadString(ss.str(), path);
}

}  // namespace bd
