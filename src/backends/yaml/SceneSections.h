#pragma once

// For backends only: lets a subsystem read its own top-level section of a scene file (the state
// machines, for one) with the loader's error reporting. Sections are added to a SceneRegistry's
// `sections` (SceneRegistry.h).

#include "backends/yaml/YamlTree.h"

#include <functional>
#include <string>
#include <vector>

#include "backends/yaml/SceneRegistry.h"
#include "platform/scene/ObjectDesc.h"
#include "platform/scene/ObjectPath.h"

namespace bd {

/// Collects problems with their place in the file.
class ParseErrors {
 public:
  explicit ParseErrors(std::string file) : file_(std::move(file)) {}
  void Add(const yaml::Node& at, const std::string& message);
  void Add(const yaml::Mark& at, const std::string& message);
  /// At a place recorded in the description (a field's value, for one).
  void Add(const SourceLoc& at, const std::string& message);
  SourceLoc Loc(const yaml::Node& at) const;
  const std::string& file() const { return file_; }
  /// The file that later messages name (scene files may include others).
  void SetFile(std::string file) { file_ = std::move(file); }
  std::vector<std::string>& list() { return errors_; }

 private:
  std::string file_;
  std::vector<std::string> errors_;
};

/// Whether `path` names an object of the scene (inactive ones included), as references do.
bool SceneHasObjectPath(const SceneDesc& desc, const ObjectPath& path);

/// Whether `path` names an object in the tree under `root` (a template's own parts).
bool TreeHasObjectPath(const ObjectDesc& root, const ObjectPath& path);

/// Reads a scene file as the loader does: a regular file of at most SceneLoader::kMaxFileBytes
/// (a FIFO or a device never is). "" on success, else the problem.
std::string ReadSceneText(const std::string& path, std::string& text);

/// Whether `field` is a count of objects one spawner makes ("numberOf..."), which the loader
/// bounds by SceneLoader::kMaxCount.
bool IsSpawnCountField(const FieldInfo& field);

/// The loader's check of a parsed file's shape: nesting at most SceneLoader::kMaxDepth deep and
/// at most `budget` values (aliases followed), shared by all files of a scene; reports at the place.
bool SceneShapeFits(const yaml::Node& root, size_t& budget, ParseErrors& errors);

/// Reads the scalar `node` as an object path into `out`; one that breaks the path rules is
/// reported at the node (`what: "A//B" is not an object path (it has ...)`) and gives false.
bool ReadObjectPath(const yaml::Node& node, const std::string& what, ParseErrors& errors, ObjectPath& out);

}  // namespace bd
