#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/ClassInfo.h"

namespace bd {

/// Every component class a scene file may name, platform parts and game behaviours alike.
class ClassRegistry {
 public:
  /// Adds a class; a second class of the same name is a programmer error (`BD_CHECK`).
  void Add(const ClassInfo& cls);
  const ClassInfo* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, const ClassInfo*, std::less<>> classes_;
};

}  // namespace bd
