/*
 * Routes each allocation by its size to one of two unsynchronized pools over the same upstream
 * resource. Only the large-block pool caps its chunks at kLargeBlocksPerChunk blocks.
 */
#include "db/DBLiteIndexHeap.h"

namespace {

std::pmr::pool_options largeBlockOptions()
{
    std::pmr::pool_options options;
    options.max_blocks_per_chunk = DBLiteIndexHeap::kLargeBlocksPerChunk;
    return options;
}

} // namespace

DBLiteIndexHeap::DBLiteIndexHeap(std::pmr::memory_resource* upstream)
    : small_(upstream), large_(largeBlockOptions(), upstream)
{
}

void* DBLiteIndexHeap::do_allocate(size_t bytes, size_t alignment)
{
    return poolFor(bytes).allocate(bytes, alignment);
}

void DBLiteIndexHeap::do_deallocate(void* block, size_t bytes, size_t alignment)
{
    poolFor(bytes).deallocate(block, bytes, alignment);
}
