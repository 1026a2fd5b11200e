/*
 * Keeps the section readers and scene checks in two maps sorted by name, so both run in name order
 * whatever order they were added in, and all of them report into the one ParseErrors the caller
 * passes.
 */
#include "backends/yaml/SceneSections.h"
#include "platform/core/Check.h"

namespace bd {

void SceneSections::AddSection(const std::string& key, SceneSectionReader reader) {
  // On a duplicate key, emplace leaves the first reader in place and gives false.
  const bool added = sections_.emplace(key, std::move(reader)).second;
  BD_CHECK(added, "two readers for one top-level section of the scene format: keep one");
}

void SceneSections::AddCheck(const std::string& name, SceneCheck check) {
  const bool added = checks_.emplace(name, std::move(check)).second;
  BD_CHECK(added, "two scene checks share a name: rename one");
}

bool SceneSections::HasSection(std::string_view key) const { return sections_.find(key) != sections_.end(); }

std::vector<std::string> SceneSections::Keys() const {
  std::vector<std::string> keys;
  for (const auto& [key, reader] : sections_) keys.push_back(key);
  return keys;
}

void SceneSections::ReadSections(const yaml::Node& root, SceneDesc& desc, ParseErrors& errors) const {
  // Goes by the registered keys, not the file's, so a top-level key without a reader gets no
  // message here.
  for (const auto& [key, reader] : sections_) {
    if (const yaml::Node section = root[key]) reader(section, desc, errors);
  }
}

void SceneSections::RunChecks(const SceneDesc& desc, ParseErrors& errors) const {
  for (const auto& [name, check] : checks_) check(desc, errors);
}

}  // namespace bd
