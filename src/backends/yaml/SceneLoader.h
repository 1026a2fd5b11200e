#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backends/yaml/SceneRegistry.h"
#include "platform/scene/ObjectDesc.h"

namespace bd {

/// The result of reading a scene file: the description when the whole file is valid, else
/// every problem found, each as "file:line:col: message".
struct SceneLoadResult {
  std::shared_ptr<const SceneDesc> desc;
  std::vector<std::string> errors;
  /// The files read, the scene's own first, then its includes in the order they were read.
  std::vector<std::string> files;
  bool ok() const { return desc != nullptr; }
};

/// Reads scene files (YAML) into checked descriptions. The format is in docs/scene-format.md.
/// Every problem is one line, "file:line:col: message"; hostile input (an alias that contains
/// itself, aliases that multiply, a device or a directory as a file, absurd counts) is refused
/// by the limits below rather than followed.
class SceneLoader {
 public:
  /// Deepest nesting of maps and lists, aliases followed (the shipped scenes nest 12 deep).
  static constexpr int kMaxDepth = 64;
  /// Most values in a scene and its includes, aliases expanded (the shipped level has ~4,300).
  static constexpr size_t kMaxNodes = 100000;
  /// Largest scene file, included ones alike (the shipped files are about 200 KB together).
  static constexpr long long kMaxFileBytes = 1 << 20;
  /// Largest count field ("numberOf..."): the objects one spawner makes. A level holds a few
  /// hundred; a thousand from one spawner already slows its start, and more would stall it.
  static constexpr int kMaxCount = 1000;

  /// Reads against `registry`: the classes, actions and sections scene files may name.
  explicit SceneLoader(const SceneRegistry& registry) : registry_(registry) {}

  /// `texts`, when given, receives the text of every file read, in the order of the result's
  /// `files` (what the scene cache keys its copy on).
  SceneLoadResult LoadFile(const std::string& path, std::vector<std::string>* texts = nullptr) const;
  /// `name` stands for the file in messages.
  SceneLoadResult LoadString(const std::string& yaml, const std::string& name) const;

 private:
  SceneLoadResult Load(const std::string& yaml, const std::string& name, std::vector<std::string>* texts) const;

  const SceneRegistry& registry_;
};

}  // namespace bd
