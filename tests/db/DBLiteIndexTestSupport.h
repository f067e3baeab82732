#pragma once

#include <cstddef>
#include <memory_resource>
#include <new>

namespace zt::test {

// A memory pool that refuses one chosen allocation, and counts the blocks
// it has given out and not yet got back.
class FailingHeap : public std::pmr::memory_resource {
public:
    // Refuse the allocation `n` calls from now (0: the next one); -1 never.
    void failIn(long n) { failAt_ = n < 0 ? -1 : calls_ + n; }
    long liveBlocks() const { return live_; }
    bool failed() const { return failed_; }
    void clearFailed() { failed_ = false; }

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        if (calls_++ == failAt_) {
            failed_ = true;
            throw std::bad_alloc();
        }
        ++live_;
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override
    {
        --live_;
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    long calls_ = 0;
    long failAt_ = -1;
    long live_ = 0;
    bool failed_ = false;
};

} // namespace zt::test
