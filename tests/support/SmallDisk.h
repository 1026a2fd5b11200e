#pragma once

// A small file system of its own (tmpfs) mounted on a directory, to fill up: a full disk for
// real, with the errors the kernel gives. Mounting needs root; without it, Mounted() is false
// and the tests that need one skip with a message.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bdtest {

class SmallDisk {
 public:
  SmallDisk(const std::string& dir, size_t bytes) : dir_(dir) {
    const std::string size = "size=" + std::to_string(bytes);
    mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

  /// Fills every free block with a file of zeros.
  void Fill() {
    std::ofstream out(dir_ + "/filler", std::ios::binary | std::ios::app);
    const std::vector<char> block(4096, 0);
    while (out.write(block.data(), std::streamsize(block.size())) && out.flush()) {
    }
  }
  /// Gives the room back.
  void Free() { std::filesystem::remove(dir_ + "/filler"); }

 private:
  std::string dir_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace bdtest
