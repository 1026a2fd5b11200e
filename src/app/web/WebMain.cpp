// The page's entry point: the same program as on the desktop, with its data directory in the
// browser's storage (IndexedDB, mounted at /data by web/pre.js before main runs).
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "app/App.h"
#include "backends/sqlite/SqliteAnalytics.h"
#include "backends/sqlite/SqlitePrefs.h"
#include "platform/core/Errors.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDataDir = "/data";

/// A store the browser kept that cannot be opened is set aside (as NAME.broken, the one before
/// it replaced) and the game starts with a clean one: as with a damaged save file, and unlike the
/// desktop, where the player can repair the file, a page has nobody to ask.
void SetAsideIfBroken(const std::string& path, const std::function<void(const std::string&)>& open) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  try {
    open(path);
  } catch (const bd::StorageError& e) {
    std::cerr << "burrowdash: " << e.what() << "; kept as \"" << path << ".broken\", starting with a clean one\n";
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
      const std::string p = path + suffix;
      if (fs::exists(p, ec)) fs::rename(p, p + ".broken", ec);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("BURROWDASH_DATA_DIR", kDataDir, 1);
  const std::string dir = kDataDir;
  SetAsideIfBroken(dir + "/prefs.db", [](const std::string& p) { bd::SqlitePrefs::Open(p); });
  SetAsideIfBroken(dir + "/analytics.db",
                   [](const std::string& p) { bd::SqliteAnalytics::Open(p, BURROWDASH_VERSION); });
  return bd::Main(argc, argv);
}
