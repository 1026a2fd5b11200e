#pragma once

#include <map>
#include <string>
#include <string_view>

namespace bd {

/// The preference store: integers by text key. An absent key reads as 0. Implementations commit
/// every write before SetInt returns.
class Prefs {
 public:
  virtual ~Prefs() = default;
  virtual int GetInt(std::string_view key) = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual bool HasKey(std::string_view key) = 0;
  /// Every stored key and value, sorted by key.
  virtual std::map<std::string, int> All() = 0;
};

/// A store in memory, for tests and for runs that must not touch the disk.
class MemoryPrefs : public Prefs {
 public:
  int GetInt(std::string_view key) override;
  void SetInt(std::string_view key, int value) override;
  bool HasKey(std::string_view key) override;
  std::map<std::string, int> All() override { return {values_.begin(), values_.end()}; }

 private:
  std::map<std::string, int, std::less<>> values_;
};

}  // namespace bd
