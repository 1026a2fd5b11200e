#include "backends/gl/CompilerPages.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace bd {

void CompilerPages::Find(const std::string& maps, const std::string& library) {
  ranges_.clear();
  std::istringstream in(maps);
  std::string line;
  while (std::getline(in, line)) {
    // "start-end perms offset dev inode path": only the library's code, mapped from its file,
    // readable and executable, never written (so nothing in it differs from the file).
    unsigned long start = 0, end = 0;
    char perms[8] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %7s", &start, &end, perms) != 3) continue;
    if (std::string(perms) != "r-xp" || end <= start) continue;
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    const size_t base = path.rfind('/');
    if (path.find(library, base) == std::string::npos) continue;
    ranges_.emplace_back(uintptr_t(start), uintptr_t(end));
  }
}

void CompilerPages::FindInProcess() {
  std::ifstream in("/proc/self/maps");
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  Find(text.str());
}

void CompilerPages::Release() {
#if defined(__linux__)
  for (const auto& [start, end] : ranges_) {
    // Clean, private, file-backed pages: dropped from this process, read back on the next use.
    madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
  }
#endif
  ++releases_;
}

bool CompilerPages::AfterFrame(size_t growth) {
  if (ranges_.empty()) return false;
  const size_t now = ResidentBytes();
  if (now == 0) return false;
  if (baseline_ != 0 && now < baseline_ + growth) return false;
  Release();
  baseline_ = ResidentBytes();
  return true;
}

size_t ResidentBytes() {
#if defined(__linux__)
  // Asked after every frame: the file stays open and is read again from its start, one system
  // call a frame rather than an open, a buffered read and a close.
  static const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  text[n] = '\0';
  unsigned long size = 0, resident = 0;
  if (std::sscanf(text, "%lu %lu", &size, &resident) != 2) return 0;
  static const size_t page = size_t(sysconf(_SC_PAGESIZE));
  return size_t(resident) * page;
#else
  return 0;
#endif
}

}  // namespace bd
