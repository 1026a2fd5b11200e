/*
 * Keeps the integers and the pending values in maps: writes change them at once, Begin copies
 * both, Commit drops the copies and Rollback puts them back.
 */
#include "platform/storage/Prefs.h"

namespace bd {

int MemoryPrefs::GetInt(std::string_view key) {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

void MemoryPrefs::SetInt(std::string_view key, int value) { values_[std::string(key)] = value; }

bool MemoryPrefs::HasKey(std::string_view key) { return values_.find(key) != values_.end(); }

std::optional<int> MemoryPrefs::Pending(std::string_view what) {
  auto it = pending_.find(what);
  if (it == pending_.end()) return std::nullopt;
  return it->second;
}

void MemoryPrefs::SetPending(std::string_view what, std::optional<int> value) {
  // A pending 0 is stored like any other value; only nullopt erases the entry.
  if (value) {
    pending_[std::string(what)] = *value;
  } else if (auto it = pending_.find(what); it != pending_.end()) {
    pending_.erase(it);
  }
}

void MemoryPrefs::Begin() {
  // Copying again here would make Rollback keep the writes made since the first Begin.
  if (inTransaction_) return;
  before_ = values_;
  pendingBefore_ = pending_;
  inTransaction_ = true;
}

bool MemoryPrefs::Commit() {
  inTransaction_ = false;
  before_.clear();
  pendingBefore_.clear();
  return true;
}

void MemoryPrefs::Rollback() {
  // Outside a transaction the copies are empty, and restoring them would wipe the store.
  if (!inTransaction_) return;
  values_ = std::move(before_);
  pending_ = std::move(pendingBefore_);
  before_.clear();
  pendingBefore_.clear();
  inTransaction_ = false;
}

}  // namespace bd
