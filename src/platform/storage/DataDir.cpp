#include "platform/storage/DataDir.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/Errors.h"

namespace bd {

namespace {

std::string StripTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Joins without doubling the separator, so HOME=/ gives /.local/share/... and not //.local/...
std::string Join(const std::string& base, const std::string& rel) {
  const std::string b = StripTrailingSeparators(base);
  return b == "/" ? "/" + rel : b + "/" + rel;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeDirectory() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  // Services and some sandboxes run without HOME; the password database still knows it.
  std::vector<char> buf(16384);
  struct passwd pw {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] != '\0') {
    return found->pw_dir;
  }
  return {};
}

[[noreturn]] void ThrowCannotCreate(const std::string& path, const std::string& component,
                                    int error) {
  std::string msg = "cannot create directory \"" + path + "\"";
  if (component != path) msg += " (at \"" + component + "\")";
  msg += ": ";
  msg += std::strerror(error);
  throw StorageError(msg);
}

}  // namespace

std::string ResolveDataDir(const std::string& explicitDir) {
  if (!explicitDir.empty()) return StripTrailingSeparators(explicitDir);
  if (std::string dir = Env("BURROWDASH_DATA_DIR"); !dir.empty()) {
    return StripTrailingSeparators(dir);
  }
  // A relative XDG_DATA_HOME is invalid by that convention's own rules and is ignored.
  if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/') {
    return Join(xdg, "burrowdash");
  }
  const std::string home = HomeDirectory();
  // Without any home at all, keep the data beside the working directory rather than fail.
  if (home.empty()) return ".local/share/burrowdash";
  return Join(home, ".local/share/burrowdash");
}

std::string ResolveCacheDir() {
#ifdef __EMSCRIPTEN__
  // Outside /data, which is stored: a copy the page can make again is never written to IndexedDB.
  return "/tmp/burrowdash";
#else
  if (std::string xdg = Env("XDG_CACHE_HOME"); !xdg.empty() && xdg.front() == '/') {
    return Join(xdg, "burrowdash");
  }
  const std::string home = HomeDirectory();
  // Unlike the player's data, a cache is never worth littering the working directory with.
  if (home.empty() || home.front() != '/') return {};
  return Join(home, ".cache/burrowdash");
#endif
}

void EnsureDirectory(const std::string& path) {
  if (path.empty()) throw StorageError("cannot create directory \"\": empty path");
  // Create each prefix in turn; EEXIST is fine only when the thing there is a directory (another
  // process may create the same one at the same moment).
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    const std::string prefix = StripTrailingSeparators(path.substr(0, pos));
    if (prefix.empty() || prefix == "/") continue;
    if (::mkdir(prefix.c_str(), 0700) == 0) continue;
    const int error = errno;
    struct stat st {};
    if (error == EEXIST || error == EACCES || error == EROFS) {
      // An unwritable parent is fine as long as the component already exists.
      if (::stat(prefix.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) continue;
        ThrowCannotCreate(path, prefix, ENOTDIR);
      }
    }
    ThrowCannotCreate(path, prefix, error);
  }
}

DataDirLock::Outcome DataDirLock::TryAcquire(const std::string& dir, std::unique_ptr<DataDirLock>& lock,
                                             std::string& why) {
#ifdef __EMSCRIPTEN__
  // One process per page: the page itself keeps its tabs from writing over each other.
  (void)dir;
  (void)why;
  lock.reset(new DataDirLock(-1));
  return Outcome::Held;
#else
  const std::string path = dir + "/" + kFileName;
  // O_NOFOLLOW: a link planted in the lock file's place is not followed to somewhere else.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  // A read-only folder still lets a lock be taken on a lock file that is already there.
  if (fd < 0 && (errno == EROFS || errno == EACCES)) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    why = "cannot open \"" + path + "\": " + std::strerror(errno);
    return Outcome::Unavailable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = "\"" + path + "\" is not a regular file";
    return Outcome::Unavailable;
  }
  // flock belongs to the open file, so a second game on the same machine (or a second open in
  // this process) is refused while the first lives; the system lets go when the holder dies.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      why = "\"" + path + "\" is held by another game";
      return Outcome::HeldByAnother;
    }
    why = "cannot lock \"" + path + "\": " + std::strerror(error);
    return Outcome::Unavailable;
  }
  lock.reset(new DataDirLock(fd));
  return Outcome::Held;
#endif
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace bd
