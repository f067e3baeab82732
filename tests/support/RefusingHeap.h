#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory_resource>
#include <new>
#include <vector>

namespace zt::test {

// A memory resource that records every block of pointers (so a block
// returned at the wrong size shows) and refuses on demand.
class RefusingHeap : public std::pmr::memory_resource {
public:
    bool refuse = false;
    std::vector<size_t> allocations; // capacities, in pointers
    std::map<void*, size_t> live;

private:
    void* do_allocate(size_t bytes, size_t alignment) override
    {
        if (refuse)
            throw std::bad_alloc();
        void* block = std::pmr::new_delete_resource()->allocate(bytes, alignment);
        allocations.push_back(bytes / sizeof(void*));
        live[block] = bytes;
        return block;
    }
    void do_deallocate(void* block, size_t bytes, size_t alignment) override
    {
        EXPECT_EQ(live[block], bytes) << "block returned at another size than it was taken";
        live.erase(block);
        std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

} // namespace zt::test
