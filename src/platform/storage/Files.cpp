#include "platform/storage/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

namespace bd {

namespace {

// Closes the descriptor on every path out of a function.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  /// Closes now and reports whether the close succeeded (a failed close can mean lost data).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

std::string ParentDirectory(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The rename is only durable once the directory entry itself reaches the disk.
bool SyncDirectory(const std::string& dir) {
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.ok()) return false;
  if (::fsync(fd.get()) != 0) {
    // Some file systems cannot sync a directory at all; there is nothing more to be done there.
    return errno == EINVAL || errno == ENOTSUP;
  }
  return true;
}

// A name per process and call, so two writers of the same file never share a temporary (with a
// shared one, a second writer's truncation could be renamed into place half written).
std::string TempPathFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

}  // namespace

namespace {

// Opens `path` for reading when it is a regular file; otherwise the descriptor is closed and
// `status` says why (missing, or anything else: a directory, a FIFO, no permission). O_NONBLOCK
// keeps a FIFO in the file's place from hanging the open.
Fd OpenRegularFile(const std::string& path, ReadStatus& status, struct stat& st) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.ok()) {
    status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    return fd;
  }
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    status = ReadStatus::Failed;
    fd.Close();
  }
  return fd;
}

}  // namespace

ReadResult ReadFileCapped(const std::string& path, size_t cap) {
  ReadResult result;
  struct stat st {};
  Fd fd = OpenRegularFile(path, result.status, st);
  if (!fd.ok()) return result;
  if (st.st_size < 0 || uint64_t(st.st_size) > cap) {
    result.status = ReadStatus::TooLarge;
    return result;
  }

  // The file may grow between fstat and read, so read until EOF but never past cap + 1 bytes: one
  // byte beyond the cap is enough to know it is too large.
  const size_t limit = cap == SIZE_MAX ? cap : cap + 1;
  std::vector<uint8_t> bytes(size_t(st.st_size) + (size_t(st.st_size) < limit ? 1 : 0));
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got >= limit) break;
      bytes.resize(got > (limit - 1) / 2 ? limit : got * 2 + 1);
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.status = ReadStatus::Failed;
      return result;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  if (got > cap) {
    result.status = ReadStatus::TooLarge;
    return result;
  }
  bytes.resize(got);
  result.status = ReadStatus::Ok;
  result.bytes = std::move(bytes);
  return result;
}

ReadResult ReadFileHead(const std::string& path, size_t cap) {
  ReadResult result;
  struct stat st {};
  Fd fd = OpenRegularFile(path, result.status, st);
  if (!fd.ok()) return result;
  std::vector<uint8_t> bytes(cap);
  size_t got = 0;
  while (got < cap) {
    const ssize_t n = ::read(fd.get(), bytes.data() + got, cap - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.status = ReadStatus::Failed;
      return result;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  bytes.resize(got);
  result.status = ReadStatus::Ok;
  result.bytes = std::move(bytes);
  return result;
}

bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, int* error) {
  auto fail = [error](int e) {
    if (error) *error = e;
    return false;
  };
  std::string tmp;
  int raw = -1;
  // O_EXCL never reuses a temporary left by a killed process that happened to have our pid, and
  // with O_NOFOLLOW never writes through a link planted in the temporary's place.
  for (unsigned attempt = 0; attempt < 8 && raw < 0; ++attempt) {
    tmp = TempPathFor(path);
    raw = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (raw < 0 && errno != EEXIST) return fail(errno);
  }
  if (raw < 0) return fail(EEXIST);
  Fd fd(raw);

  bool written = WriteAll(fd.get(), bytes.data(), bytes.size()) && ::fsync(fd.get()) == 0;
  int e = written ? 0 : errno;
  if (!fd.Close() && written) {
    written = false;
    e = errno;
  }
  if (written && ::rename(tmp.c_str(), path.c_str()) != 0) {
    written = false;
    e = errno;
  }
  if (!written) {
    ::unlink(tmp.c_str());
    return fail(e);
  }
  // The new content is in place; false here means only that its durability is not confirmed.
  if (!SyncDirectory(ParentDirectory(path))) return fail(errno);
  return true;
}

bool RenameDurably(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  SyncDirectory(ParentDirectory(to));
  return true;
}

int RemoveStaleTemporaries(const std::string& path) {
  const std::string dir = ParentDirectory(path);
  const size_t slash = path.find_last_of('/');
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp.";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (!name.starts_with(prefix)) continue;
    // "<pid>.<n>": a temporary of a process still running is a write in progress; leave it.
    const std::string_view rest = name.substr(prefix.size());
    long pid = 0;
    const auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    const bool named = ec == std::errc() && p != rest.data() && p < rest.data() + rest.size() && *p == '.';
    // Our own pid can only be a predecessor's that had it: this process writes none at the moment.
    if (named && pid > 0 && pid != ::getpid() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) continue;
    if (::unlink((dir + "/" + std::string(name)).c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

bool NearlyFull(const std::string& path, uint64_t bytes) {
  struct statvfs vfs {};
  if (::statvfs(path.c_str(), &vfs) != 0 && ::statvfs(ParentDirectory(path).c_str(), &vfs) != 0) return false;
  return uint64_t(vfs.f_bavail) * vfs.f_frsize < bytes;
}

FileKind KindOf(const std::string& path, std::string* what) {
  struct stat st {};
  auto say = [what](const char* words) {
    if (what) *what = words;
  };
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) {
      // A link to nothing is still something in the file's place.
      struct stat link {};
      if (::lstat(path.c_str(), &link) == 0) {
        say("a broken link");
        return FileKind::Other;
      }
      say("missing");
      return FileKind::Missing;
    }
    say("unreadable");
    return FileKind::Other;
  }
  if (S_ISREG(st.st_mode)) {
    say("a file");
    return FileKind::Regular;
  }
  if (S_ISDIR(st.st_mode)) {
    say("a directory");
    return FileKind::Directory;
  }
  if (S_ISFIFO(st.st_mode)) say("a FIFO");
  else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) say("a device");
  else if (S_ISSOCK(st.st_mode)) say("a socket");
  else say("not a regular file");
  return FileKind::Other;
}

std::string DescribeWriteError(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "the disk is full";
    case EISDIR:
      return "a folder stands where the save file belongs";
    case EROFS:
    case EACCES:
    case EPERM:
      return "the data folder is read-only";
    default:
      return std::strerror(error);
  }
}

}  // namespace bd
