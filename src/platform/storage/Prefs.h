#pragma once

#include <map>
#include <string>
#include <string_view>

namespace bd {

/// The preference store: integers by text key. An absent key reads as 0. Implementations commit
/// every write before SetInt returns, except inside a transaction (Begin ... Commit), whose
/// writes reach the disk together or not at all.
class Prefs {
 public:
  virtual ~Prefs() = default;
  virtual int GetInt(std::string_view key) = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual bool HasKey(std::string_view key) = 0;
  /// Every stored key and value, sorted by key.
  virtual std::map<std::string, int> All() = 0;

  /// Starts a transaction: the writes until Commit are read back at once but stored together.
  /// Transactions do not nest (a Begin inside one joins it).
  virtual void Begin() {}
  /// Stores the transaction's writes as one; false when they could not be stored (a store on
  /// disk then keeps them and tries again at the next write).
  virtual bool Commit() { return true; }
  /// Drops the transaction's writes.
  virtual void Rollback() {}
  /// Keeps a copy of the committed store to restore from if the store is ever damaged. A store
  /// in memory has nothing to copy.
  virtual void Backup() {}
};

/// Runs a transaction for one scope: what is not committed when it ends is rolled back (an
/// exception out of a purchase leaves the store as it was).
class PrefsTransaction {
 public:
  explicit PrefsTransaction(Prefs& prefs) : prefs_(prefs) { prefs_.Begin(); }
  ~PrefsTransaction() {
    if (!done_) prefs_.Rollback();
  }
  PrefsTransaction(const PrefsTransaction&) = delete;
  PrefsTransaction& operator=(const PrefsTransaction&) = delete;
  bool Commit() {
    done_ = true;
    return prefs_.Commit();
  }

 private:
  Prefs& prefs_;
  bool done_ = false;
};

/// A store in memory, for tests and for runs that must not touch the disk.
class MemoryPrefs : public Prefs {
 public:
  int GetInt(std::string_view key) override;
  void SetInt(std::string_view key, int value) override;
  bool HasKey(std::string_view key) override;
  std::map<std::string, int> All() override { return {values_.begin(), values_.end()}; }
  void Begin() override;
  bool Commit() override;
  void Rollback() override;

 private:
  std::map<std::string, int, std::less<>> values_;
  std::map<std::string, int, std::less<>> before_;  // the values when the transaction began
  bool inTransaction_ = false;
};

}  // namespace bd
