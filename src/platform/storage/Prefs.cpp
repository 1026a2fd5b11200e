#include "platform/storage/Prefs.h"

namespace bd {

int MemoryPrefs::GetInt(std::string_view key) {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

void MemoryPrefs::SetInt(std::string_view key, int value) { values_[std::string(key)] = value; }

bool MemoryPrefs::HasKey(std::string_view key) { return values_.find(key) != values_.end(); }

}  // namespace bd
