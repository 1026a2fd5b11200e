#pragma once

#include <string>

namespace bd {

struct ObjectDesc;

/// A reference to an object template of the loaded scene file.
struct TemplateRef {
  const ObjectDesc* desc = nullptr;
  std::string name;

  bool IsSet() const { return desc != nullptr; }
  bool operator==(const TemplateRef& o) const { return desc == o.desc; }
};

}  // namespace bd
