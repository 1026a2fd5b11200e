#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/ActionClass.h"

namespace bd {

/// Every action class a scene file's machines may name: the layer's built-ins and the game's own.
/// The program fills one beside its ClassRegistry and hands it to the scene loader, which looks
/// each action up once, at load; machines then make their actions from the classes so resolved.
class ActionRegistry {
 public:
  /// Adds a class; a second class of the same name is a programmer error (`BD_CHECK`).
  void Add(const ActionClass& cls);
  const ActionClass* Find(std::string_view name) const;
  /// Every class, in the order of their names.
  std::vector<const ActionClass*> All() const;

 private:
  std::map<std::string, const ActionClass*, std::less<>> classes_;
};

}  // namespace bd
