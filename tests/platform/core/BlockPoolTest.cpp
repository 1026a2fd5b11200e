#include "platform/core/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace bd {
namespace {

struct Block {
  unsigned char* p;
  size_t size;
  unsigned char mark;  ///< what fills it: two blocks that overlap would spoil each other's
};

// Blocks of every kind of size (a size's own class, either side of a class's edge, the largest
// pooled one and past it) live side by side, aligned, without overlapping, and keep what was
// written in them while others are freed and made again in between.
TEST(BlockPoolTest, LiveBlocksOfEverySizeAreAlignedAndKeepTheirContents) {
  const size_t sizes[] = {1, 8, 15, 16, 17, 31, 32, 33, 100, 250, 1000, BlockPool::kLargest, BlockPool::kLargest + 1,
                          5000};
  std::vector<Block> live;
  auto intact = [](const Block& b) {
    for (size_t i = 0; i < b.size; ++i) {
      if (b.p[i] != b.mark) return false;
    }
    return true;
  };
  unsigned next = 0;
  for (int round = 0; round < 3; ++round) {
    for (int n = 0; n < 300; ++n) {
      for (size_t size : sizes) {
        Block b{static_cast<unsigned char*>(BlockPool::Allocate(size)), size, static_cast<unsigned char>(1 + next++ % 251)};
        ASSERT_NE(b.p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.p) % 16, 0u) << size;
        std::memset(b.p, b.mark, b.size);
        live.push_back(b);
      }
    }
    // Free every other block, so the next round reuses their memory among live neighbours.
    std::vector<Block> kept;
    for (size_t i = 0; i < live.size(); ++i) {
      if (i % 2) {
        ASSERT_TRUE(intact(live[i])) << live[i].size;
        BlockPool::Free(live[i].p, live[i].size);
      } else {
        kept.push_back(live[i]);
      }
    }
    live.swap(kept);
  }
  for (const Block& b : live) {
    EXPECT_TRUE(intact(b)) << b.size;
    BlockPool::Free(b.p, b.size);
  }
}

}  // namespace
}  // namespace bd
