#pragma once

#include <cstddef>
#include <memory_resource>

// The memory of a table's index nodes and row-id lists, which only one
// thread at a time uses (DBLiteTable::Heap).
//
// Blocks of kLargeBlock bytes and more (tree nodes, long lists) come from a
// pool whose chunks stop growing at kLargeBlocksPerChunk blocks: a pool's
// chunks double, and its last chunk of nodes was up to half unused,
// megabytes for a files table of a few hundred thousand rows. Smaller blocks
// keep chunks that double: bounded as tightly, the lists of such a table
// spread over a thousand chunks, and the pool's search of them for room
// slowed every change of a row's list.
class DBLiteIndexHeap final : public std::pmr::memory_resource {
public:
    static constexpr size_t kLargeBlock = 512;
    static constexpr size_t kLargeBlocksPerChunk = 256;

    explicit DBLiteIndexHeap(std::pmr::memory_resource* upstream = std::pmr::get_default_resource());

private:
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* block, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::pmr::memory_resource& poolFor(size_t bytes)
    {
        return bytes >= kLargeBlock ? static_cast<std::pmr::memory_resource&>(large_) : small_;
    }

    std::pmr::unsynchronized_pool_resource small_;
    std::pmr::unsynchronized_pool_resource large_;
};
