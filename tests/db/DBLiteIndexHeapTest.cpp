#include "db/DBLiteIndexHeap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory_resource>
#include <new>
#include <vector>

namespace {

// The chunks the pools take from the system: how many and how large.
class CountingUpstream final : public std::pmr::memory_resource {
public:
    size_t Chunks = 0;
    size_t Bytes = 0;

private:
    void* do_allocate(size_t bytes, size_t alignment) override
    {
        ++Chunks;
        Bytes += bytes;
        return ::operator new(bytes, std::align_val_t(alignment));
    }
    void do_deallocate(void* block, size_t bytes, size_t alignment) override
    {
        --Chunks;
        Bytes -= bytes;
        ::operator delete(block, bytes, std::align_val_t(alignment));
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

struct Taken {
    void* Block;
    size_t Bytes;
};

// Node-sized blocks take little more than they use at any count; list-sized
// ones come in few chunks, since the pool looks through its chunks for room.
TEST(DBLiteIndexHeap, LargeBlocksKeepLittleUnusedAndSmallOnesFewChunks)
{
    struct Case {
        size_t bytes;
        size_t count;
    };
    for (const Case c : {Case{1024, 3000}, Case{1024, 40000}, Case{768, 9000}, Case{16, 300000}}) {
        SCOPED_TRACE(std::to_string(c.bytes) + " x " + std::to_string(c.count));
        CountingUpstream upstream;
        {
            DBLiteIndexHeap heap(&upstream);
            std::vector<void*> blocks;
            for (size_t i = 0; i < c.count; ++i)
                blocks.push_back(heap.allocate(c.bytes, 8));
            const size_t used = c.bytes * c.count;
            if (c.bytes >= DBLiteIndexHeap::kLargeBlock) {
                // One chunk's worth at most, plus the pool's own records.
                EXPECT_LE(upstream.Bytes, used + DBLiteIndexHeap::kLargeBlocksPerChunk * c.bytes + used / 16);
            } else {
                EXPECT_LE(upstream.Chunks, 40u);
            }
            for (void* block : blocks)
                heap.deallocate(block, c.bytes, 8);
        }
        EXPECT_EQ(upstream.Chunks, 0u);
    }
}

// Each block goes back to the pool that gave it: freed blocks of sizes on
// both sides of the threshold are handed out again, and nothing more is taken.
TEST(DBLiteIndexHeap, FreedBlocksOfEverySizeAreReused)
{
    CountingUpstream upstream;
    DBLiteIndexHeap heap(&upstream);
    const std::vector<size_t> sizes = {8, 16, 24, DBLiteIndexHeap::kLargeBlock - 8, DBLiteIndexHeap::kLargeBlock,
                                       768, 1024, 4096};
    std::vector<Taken> taken;
    for (int round = 0; round < 50; ++round)
        for (const size_t bytes : sizes)
            taken.push_back({heap.allocate(bytes, 8), bytes});
    for (const Taken& block : taken)
        heap.deallocate(block.Block, block.Bytes, 8);
    const size_t chunks = upstream.Chunks;
    const size_t bytes = upstream.Bytes;
    for (Taken& block : taken)
        block.Block = heap.allocate(block.Bytes, 8);
    EXPECT_EQ(upstream.Chunks, chunks);
    EXPECT_EQ(upstream.Bytes, bytes);
    for (const Taken& block : taken)
        heap.deallocate(block.Block, block.Bytes, 8);
}

} // namespace
