#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "backends/sqlite/SqliteDatabase.h"
#include "backends/sqlite/SqliteStatement.h"
#include "platform/storage/Prefs.h"

namespace bd {

/// Preferences in an SQLite file, table prefs(key, value). Every SetInt is its own transaction,
/// committed and synced before it returns, so a killed process keeps every write it finished and
/// never leaves a torn value. Reads and writes never throw: a failure logs one line and the game
/// carries on (a failed read gives 0).
class SqlitePrefs : public Prefs {
 public:
  /// Opens or creates the store at `path`; throws StorageError naming the path (e.g. when the
  /// file is not a database).
  static std::unique_ptr<SqlitePrefs> Open(const std::string& path);

  int GetInt(std::string_view key) override;
  void SetInt(std::string_view key, int value) override;
  bool HasKey(std::string_view key) override;
  std::map<std::string, int> All() override;

 private:
  explicit SqlitePrefs(const std::string& path);

  // Declared before the statements so that they are finalised before it closes.
  SqliteDatabase db_;
  SqliteStatement get_;
  SqliteStatement set_;
  SqliteStatement all_;
};

}  // namespace bd
