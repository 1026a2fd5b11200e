#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace bd {

/// The preference store: integers by text key. An absent key reads as 0. Implementations commit
/// every write before SetInt returns, except inside a transaction (Begin ... Commit), whose
/// writes reach the disk together or not at all; or, for the game's own store, they queue it for
/// a writer thread (SqlitePrefs::WriteInBackground) in the same units and order, read back at
/// once, and Settle waits until it is on disk.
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

  /// Progress owed to the player that another file has still to record (the level a level end
  /// paid for, while the save file is written after the diamonds): kept beside the preferences,
  /// stored with the transaction it is set in, and never listed by All(). nullopt clears it.
  /// A store that keeps none records nothing.
  virtual std::optional<int> Pending(std::string_view /*what*/) { return std::nullopt; }
  virtual void SetPending(std::string_view /*what*/, std::optional<int> /*value*/) {}

  /// Writes another file of the player's progress (the save file) in order with this store's
  /// writes: after every write queued before it, so that a level end reaches the disk in its
  /// order. `write` returns 0 once stored, else an errno; `done` gets that on the game's thread:
  /// at once, or, for a store that writes in the background, at a later Deliver or Settle.
  virtual void WriteInOrder(std::function<int()> write, std::function<void(int)> done) { done(write()); }
  /// Runs on the game's thread what the writes in the background had to tell (log lines,
  /// notices, the follow-ups of a save). Cheap when there is nothing.
  virtual void Deliver() {}
  /// Waits until everything queued is on disk and told (a quit, the game sent to the background).
  virtual void Settle() {}

  /// True when this game plays on data that another game on the machine is writing: nothing
  /// it does is stored, the save file neither (the other game's progress would be undone).
  virtual bool guest() const { return false; }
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
  std::optional<int> Pending(std::string_view what) override;
  void SetPending(std::string_view what, std::optional<int> value) override;

 private:
  std::map<std::string, int, std::less<>> values_;
  std::map<std::string, int, std::less<>> pending_;
  std::map<std::string, int, std::less<>> before_;  // the values when the transaction began
  std::map<std::string, int, std::less<>> pendingBefore_;
  bool inTransaction_ = false;
};

/// The preferences of a game that found another one writing its data directory: a copy of what
/// was stored when it started, in memory, so that it plays with the player's progress and
/// stores nothing.
class GuestPrefs : public MemoryPrefs {
 public:
  bool guest() const override { return true; }
};

}  // namespace bd
