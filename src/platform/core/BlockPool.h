#pragma once

#include <cstddef>

namespace bd {

/// Small blocks recycled by size: what the scene makes by the thousand (objects, components) and
/// frees by the thousand when a level is rebuilt. A freed block goes onto its size's list and the
/// next one of that size made takes it back, so the level built after NEXT reuses the memory of
/// the level it replaces for a few instructions a block, where the general allocator spent a few
/// hundred making and freeing each (and merging its free chunks on the way).
///
/// Blocks are carved from large chunks that are kept for the process's life; a block is 16-byte
/// aligned. Each thread keeps its own lists (a block freed on another thread joins that thread's
/// lists), so no lock is taken but when a chunk is added. Sizes above kLargest, and every size in
/// a build with AddressSanitizer (which must see each object's own allocation to find a use after
/// its free), go to the general allocator.
class BlockPool {
 public:
  static constexpr size_t kLargest = 1024;

  static void* Allocate(size_t size);
  /// `size` is the size given to Allocate.
  static void Free(void* block, size_t size) noexcept;
};

/// A standard allocator over the BlockPool, for the small lists every object has.
template <typename T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <typename U>
  PoolAllocator(const PoolAllocator<U>&) {}  // NOLINT: converts like std::allocator
  T* allocate(size_t n) { return static_cast<T*>(BlockPool::Allocate(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { BlockPool::Free(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const PoolAllocator<U>&) const {
    return true;
  }
};

}  // namespace bd
