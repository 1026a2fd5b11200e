#pragma once

// For backends only: lets a subsystem read its own top-level section of a scene file (the state
// machines, for one) with the loader's error reporting.

#include <yaml-cpp/yaml.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/ObjectDesc.h"
#include "platform/scene/ObjectPath.h"

namespace bd {

/// Collects problems with their place in the file.
class ParseErrors {
 public:
  explicit ParseErrors(std::string file) : file_(std::move(file)) {}
  void Add(const YAML::Node& at, const std::string& message);
  void Add(const YAML::Mark& at, const std::string& message);
  /// At a place recorded in the description (a field's value, for one).
  void Add(const SourceLoc& at, const std::string& message);
  SourceLoc Loc(const YAML::Node& at) const;
  const std::string& file() const { return file_; }
  /// The file that later messages name (scene files may include others).
  void SetFile(std::string file) { file_ = std::move(file); }
  std::vector<std::string>& list() { return errors_; }

 private:
  std::string file_;
  std::vector<std::string> errors_;
};

/// Reads one top-level section into the description (usually into `desc.extensions`). Runs
/// after objects and templates are read, so it can check paths and template names.
using SceneSectionReader = std::function<void(const YAML::Node& section, SceneDesc& desc, ParseErrors& errors)>;

/// Adds a reader for the top-level key `key`; unknown top-level keys are errors.
void RegisterSceneSection(const std::string& key, SceneSectionReader reader);

/// Runs after every file and section is read: checks what spans files, such as a component
/// field that names something another file's section defines. `name` keeps one check per key.
using SceneCheck = std::function<void(const SceneDesc& desc, ParseErrors& errors)>;
void RegisterSceneCheck(const std::string& name, SceneCheck check);

/// Runs every registered section reader on the sections of one file's top level, as the loader
/// does once the objects and templates of the scene are in `desc` (used by the scene cache).
void ReadSceneSections(const YAML::Node& root, SceneDesc& desc, ParseErrors& errors);

/// Whether `path` names an object of the scene (inactive ones included), as references do.
bool SceneHasObjectPath(const SceneDesc& desc, const ObjectPath& path);

/// Reads the scalar `node` as an object path into `out`; one that breaks the path rules is
/// reported at the node (`what: "A//B" is not an object path (it has ...)`) and gives false.
bool ReadObjectPath(const YAML::Node& node, const std::string& what, ParseErrors& errors, ObjectPath& out);

}  // namespace bd
