/*
 * Keeps integers in a map; a transaction copies the whole map at Begin, and Rollback moves that
 * copy back.
 */
#include "platform/storage/Prefs.h"

namespace bd {

int MemoryPrefs::GetInt(std::string_view key) {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

void MemoryPrefs::SetInt(std::string_view key, int value) { values_[std::string(key)] = value; }

bool MemoryPrefs::HasKey(std::string_view key) { return values_.find(key) != values_.end(); }

void MemoryPrefs::Begin() {
  // Copying again here would replace the first snapshot, and Rollback would then keep writes made
  // before the inner Begin.
  if (inTransaction_) return;
  before_ = values_;
  inTransaction_ = true;
}

bool MemoryPrefs::Commit() {
  inTransaction_ = false;
  before_.clear();
  return true;
}

void MemoryPrefs::Rollback() {
  if (!inTransaction_) return;
  values_ = std::move(before_);
  before_.clear();
  inTransaction_ = false;
}

}  // namespace bd
