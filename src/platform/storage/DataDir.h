#pragma once

#include <memory>
#include <string>

namespace bd {

/// Where the player's data lives: `explicitDir` when given, else $BURROWDASH_DATA_DIR, else
/// $XDG_DATA_HOME/burrowdash, else ~/.local/share/burrowdash. Never ends with a separator.
std::string ResolveDataDir(const std::string& explicitDir);

/// Where the game keeps what it can always make again (the compiled scene copies):
/// $XDG_CACHE_HOME/burrowdash, else ~/.cache/burrowdash; in the browser a folder of the page's
/// memory, never the stored /data. "" when there is no home to put it in (nothing is cached).
/// Never ends with a separator.
std::string ResolveCacheDir();

/// Creates the directory and its parents when missing, each one readable by its owner only
/// (0700, as the base-directory rules ask of data directories); throws StorageError naming the
/// path.
void EnsureDirectory(const std::string& path);

/// The one-writer lock of a data directory: an advisory lock on "burrowdash.lock" in it, held
/// for as long as this object lives (and let go by the system when the process dies, however it
/// dies). Only the game holding it writes the stores and the save file.
class DataDirLock {
 public:
  enum class Outcome { Held, HeldByAnother, Unavailable };

  /// Tries once, without waiting. Unavailable: the lock file can neither be made nor opened (a
  /// read-only folder, where nothing could be written anyway); `why` says what failed.
  static Outcome TryAcquire(const std::string& dir, std::unique_ptr<DataDirLock>& lock, std::string& why);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  static constexpr const char* kFileName = "burrowdash.lock";

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace bd
