/*
 * Keeps action classes by name as pointers, not copies, so a class that is added must outlive the
 * registry.
 */
#include "platform/machine/ActionRegistry.h"

#include "platform/core/Check.h"

namespace bd {

void ActionRegistry::Add(const ActionClass& cls) {
  // On a duplicate, emplace keeps the first entry and gives false in `second`, which the check
  // below reports.
  const bool added = classes_.emplace(cls.name, &cls).second;
  BD_CHECK(added, "two action classes share a name, or one was added twice: rename or drop one");
}

const ActionClass* ActionRegistry::Find(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second;
}

std::vector<const ActionClass*> ActionRegistry::All() const {
  std::vector<const ActionClass*> all;
  all.reserve(classes_.size());
  for (const auto& [name, cls] : classes_) all.push_back(cls);
  return all;
}

}  // namespace bd
