#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/ClassRegistry.h"
#include "platform/scene/ObjectDesc.h"

namespace bd {

/// The result of reading a scene file: the description when the whole file is valid, else
/// every problem found, each as "file:line:col: message".
struct SceneLoadResult {
  std::shared_ptr<const SceneDesc> desc;
  std::vector<std::string> errors;
  bool ok() const { return desc != nullptr; }
};

/// Reads scene files (YAML) into checked descriptions. The format is in docs/scene-format.md.
class SceneLoader {
 public:
  explicit SceneLoader(const ClassRegistry& registry) : registry_(registry) {}

  SceneLoadResult LoadFile(const std::string& path) const;
  /// `name` stands for the file in messages.
  SceneLoadResult LoadString(const std::string& yaml, const std::string& name) const;

 private:
  const ClassRegistry& registry_;
};

}  // namespace bd
