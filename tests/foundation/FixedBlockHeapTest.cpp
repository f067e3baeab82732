#include "foundation/FixedBlockHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Fills a block with a pattern of its owner, byte for byte to its end.
void stamp(void* block, size_t size, uint8_t owner)
{
    std::memset(block, owner, size);
}

bool stamped(const void* block, size_t size, uint8_t owner)
{
    const auto* bytes = static_cast<const uint8_t*>(block);
    return std::all_of(bytes, bytes + size, [owner](uint8_t b) { return b == owner; });
}

// Blocks of every slab are distinct, aligned and whole; freed blocks are
// reused, and a slab goes back once its last block is freed, whatever the
// order the blocks are freed in.
TEST(FixedBlockHeap, BlocksAreWholeReusedAndSlabsGoBackWhenEmpty)
{
    for (size_t asked : {size_t(1), size_t(248), size_t(250), size_t(4000)}) {
        SCOPED_TRACE(asked);
        TFixedBlockHeap heap(asked);
        const size_t size = heap.BlockSize();
        ASSERT_GE(size, asked);
        ASSERT_EQ(size % 8, 0u);

        const size_t count = heap.BlocksPerSlab() * 3 + 5;
        std::vector<void*> blocks;
        for (size_t i = 0; i < count; ++i) {
            void* block = heap.Allocate();
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
            stamp(block, size, uint8_t(i));
            blocks.push_back(block);
        }
        EXPECT_EQ(heap.Slabs(), 4u);
        for (size_t i = 0; i < count; ++i)
            ASSERT_TRUE(stamped(blocks[i], size, uint8_t(i))) << i;

        // Every other block, then the rest: the slabs empty only at the end.
        for (size_t i = 0; i < count; i += 2)
            heap.Free(std::exchange(blocks[i], nullptr));
        EXPECT_EQ(heap.Slabs(), 4u);
        std::vector<void*> again;
        for (size_t i = 0; i < count; i += 2)
            again.push_back(heap.Allocate());
        EXPECT_EQ(heap.Slabs(), 4u) << "freed blocks are used again before a new slab";
        for (void* block : again)
            stamp(block, size, 0xEE);
        for (size_t i = 1; i < count; i += 2)
            ASSERT_TRUE(stamped(blocks[i], size, uint8_t(i))) << i;

        for (void* block : again)
            heap.Free(block);
        for (void* block : blocks)
            heap.Free(block);
        EXPECT_EQ(heap.Slabs(), 0u);
        heap.Free(nullptr);
    }
}

// Threads allocating and freeing at once never get one block twice.
TEST(FixedBlockHeap, ThreadsNeverShareABlock)
{
    TFixedBlockHeap heap(248);
    constexpr int kThreads = 6;
    constexpr int kRounds = 20;
    constexpr int kBlocks = 2000;
    std::vector<int> damaged(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const auto owner = uint8_t(t + 1);
            std::vector<void*> mine;
            for (int round = 0; round < kRounds; ++round) {
                for (int i = 0; i < kBlocks; ++i) {
                    mine.push_back(heap.Allocate());
                    stamp(mine.back(), heap.BlockSize(), owner);
                }
                for (void* block : mine)
                    if (!stamped(block, heap.BlockSize(), owner))
                        ++damaged[size_t(t)];
                // Keep some across rounds, so that slabs are shared by threads.
                for (size_t i = 0; i < mine.size(); i += 3)
                    heap.Free(std::exchange(mine[i], nullptr));
                std::erase(mine, nullptr);
            }
            for (void* block : mine)
                heap.Free(block);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(damaged[size_t(t)], 0) << "thread " << t;
    EXPECT_EQ(heap.Slabs(), 0u);
}

} // namespace
