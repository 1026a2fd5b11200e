/*
 * Maps class names to tables it does not own, so an added ClassInfo must outlive the registry.
 * Names come out sorted, as the map keeps them.
 */
#include "platform/scene/ClassRegistry.h"

#include "platform/core/Check.h"

namespace bd {

void ClassRegistry::Add(const ClassInfo& cls) {
  const bool added = classes_.emplace(cls.name, &cls).second;
  BD_CHECK(added, "two component classes share a name: rename one");
}

const ClassInfo* ClassRegistry::Find(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second;
}

std::vector<std::string> ClassRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, cls] : classes_) names.push_back(name);
  return names;
}

}  // namespace bd
