#include "platform/core/BlockPool.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define BD_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BD_POOL_BYPASS 1
#endif
#endif

namespace bd {

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = BlockPool::kLargest / kGrain;
constexpr size_t kChunk = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

/// Every chunk ever made, so that they stay reachable (and are seen as such by leak checkers).
struct Chunks {
  std::mutex lock;
  std::vector<void*> all;
};

Chunks& TheChunks() {
  static Chunks* chunks = new Chunks;  // never destroyed: blocks may be freed during exit
  return *chunks;
}

struct Lists {
  FreeBlock* free[kClasses] = {};
  char* carve = nullptr;  ///< the rest of this thread's last chunk
  char* carveEnd = nullptr;
};

thread_local Lists tlsLists;

size_t ClassOf(size_t size) { return (size + kGrain - 1) / kGrain - 1; }

void* Refill(Lists& l, size_t cls) {
  const size_t bytes = (cls + 1) * kGrain;
  if (size_t(l.carveEnd - l.carve) < bytes) {
    // What is left of the last chunk is too small for this size: it goes to the smaller
    // sizes' lists rather than to waste.
    while (size_t(l.carveEnd - l.carve) >= kGrain) {
      const size_t rest = std::min(size_t(l.carveEnd - l.carve), BlockPool::kLargest);
      const size_t c = rest / kGrain - 1;
      auto* b = reinterpret_cast<FreeBlock*>(l.carve);
      b->next = l.free[c];
      l.free[c] = b;
      l.carve += (c + 1) * kGrain;
    }
    char* chunk = static_cast<char*>(::operator new(kChunk, std::align_val_t(kGrain)));
    {
      Chunks& chunks = TheChunks();
      std::lock_guard<std::mutex> hold(chunks.lock);
      chunks.all.push_back(chunk);
    }
    l.carve = chunk;
    l.carveEnd = chunk + kChunk;
  }
  void* block = l.carve;
  l.carve += bytes;
  return block;
}

}  // namespace

void* BlockPool::Allocate(size_t size) {
#ifdef BD_POOL_BYPASS
  return ::operator new(size);
#else
  if (size > kLargest || size == 0) return ::operator new(size);
  Lists& l = tlsLists;
  const size_t cls = ClassOf(size);
  if (FreeBlock* b = l.free[cls]) {
    l.free[cls] = b->next;
    return b;
  }
  return Refill(l, cls);
#endif
}

void BlockPool::Free(void* block, size_t size) noexcept {
  if (!block) return;
#ifdef BD_POOL_BYPASS
  ::operator delete(block);
#else
  if (size > kLargest || size == 0) {
    ::operator delete(block);
    return;
  }
  Lists& l = tlsLists;
  const size_t cls = ClassOf(size);
  auto* b = static_cast<FreeBlock*>(block);
  b->next = l.free[cls];
  l.free[cls] = b;
#endif
}

}  // namespace bd
