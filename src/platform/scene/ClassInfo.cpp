/*
 * Finds fields and operations by exact name with a linear scan; the first match wins and an
 * unknown name gives null.
 */
#include "platform/scene/ClassInfo.h"

namespace bd {

const FieldInfo* ClassInfo::FindField(std::string_view field) const {
  for (const auto& f : fields) {
    if (f.name == field) return &f;
  }
  return nullptr;
}

const OperationInfo* ClassInfo::FindOperation(std::string_view operation) const {
  for (const auto& op : operations) {
    if (op.name == operation) return &op;
  }
  return nullptr;
}

}  // namespace bd
