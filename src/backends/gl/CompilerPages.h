#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bd {

/// The software rasteriser compiles every shader state it meets with its compiler library, whose
/// code then stays resident (some 50 MB at a phone's size) though drawing never runs it again. This
/// hands those code pages back to the system after the frame in which they came in: the process's
/// resident set is checked after each frame (one small read), and when it has grown by `growth`
/// bytes since the last release the compiler's code ranges are let go. Only the library's
/// executable, never-written ranges are released; a later compile reads them back from the page
/// cache. Where there is no such library mapped (a hardware driver of another kind, the browser)
/// it does nothing.
class CompilerPages {
 public:
  /// Finds the compiler's code ranges in this process (`maps` is /proc/self/maps' text; tests
  /// hand in their own) whose file name contains `library`.
  void Find(const std::string& maps, const std::string& library = "libLLVM");
  /// Reads /proc/self/maps and finds the ranges there.
  void FindInProcess();

  /// After a frame: releases the ranges when the resident set has grown by `growth` bytes since
  /// the last release (or since the first call). True when it released.
  bool AfterFrame(size_t growth = size_t(4) << 20);
  /// Releases the ranges now.
  void Release();

  const std::vector<std::pair<uintptr_t, uintptr_t>>& ranges() const { return ranges_; }
  size_t releases() const { return releases_; }

 private:
  std::vector<std::pair<uintptr_t, uintptr_t>> ranges_;
  size_t baseline_ = 0;  // resident bytes after the last release; 0 before the first frame
  size_t releases_ = 0;
};

/// The process's resident bytes (from /proc/self/statm), 0 where it cannot be read.
size_t ResidentBytes();

}  // namespace bd
