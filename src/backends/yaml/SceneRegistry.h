#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/ActionRegistry.h"
#include "platform/scene/ClassRegistry.h"
#include "platform/scene/ObjectDesc.h"

namespace bd::yaml {
class Node;
}

namespace bd {

class ParseErrors;

/// Reads one top-level section into the description (usually into `desc.extensions`). Runs
/// after objects and templates are read, so it can check paths and template names.
using SceneSectionReader = std::function<void(const yaml::Node& section, SceneDesc& desc, ParseErrors& errors)>;

/// Runs after every file and section is read: checks what spans files, such as a component
/// field that names something another file's section defines.
using SceneCheck = std::function<void(const SceneDesc& desc, ParseErrors& errors)>;

/// The top-level sections that subsystems add to the scene format (the state machines, the
/// animations) and the checks run once a whole scene is read. Sections are read, and checks run,
/// in the order of their names.
class SceneSections {
 public:
  /// Adds a reader for the top-level key `key`; unknown top-level keys are errors. A second
  /// reader for one key is a programmer error (`BD_CHECK`).
  void AddSection(const std::string& key, SceneSectionReader reader);
  /// Adds a check; `name` keeps one check per subsystem (a second one is a `BD_CHECK`).
  void AddCheck(const std::string& name, SceneCheck check);

  bool HasSection(std::string_view key) const;
  /// The keys of the sections, in order.
  std::vector<std::string> Keys() const;
  /// Runs every section reader on the sections of one file's top level, as the loader does once
  /// the objects and templates of the scene are in `desc` (used by the scene cache too).
  void ReadSections(const yaml::Node& root, SceneDesc& desc, ParseErrors& errors) const;
  void RunChecks(const SceneDesc& desc, ParseErrors& errors) const;

 private:
  std::map<std::string, SceneSectionReader, std::less<>> sections_;
  std::map<std::string, SceneCheck, std::less<>> checks_;
};

/// Everything a scene file may name, built once by the program (RegisterAllClasses in the app)
/// and handed to every load: the component classes, the machine actions, and the sections and
/// checks of the format. Not copied: section readers keep references into it.
struct SceneRegistry {
  ClassRegistry classes;
  ActionRegistry actions;
  SceneSections sections;

  SceneRegistry() = default;
  SceneRegistry(const SceneRegistry&) = delete;
  SceneRegistry& operator=(const SceneRegistry&) = delete;
};

}  // namespace bd
