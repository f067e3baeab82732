#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

// The bucket map of the pools whose keys are 16 bits (images, audio): every
// key has its slot, so that a look-up is one step whatever the pool's size.
// A file stands under each of its keys as a `Slot` carrying what turns most
// unlike files away at once: the search reads a bucket in a row instead of
// reaching into each file's item and buffer, a cache miss apiece that grows
// with the pool. Main thread only, like the groupings that fill and read it.
template <typename Slot>
class TKeyBuckets {
public:
    using TSlot = Slot;

    TKeyBuckets()
        : m_buckets(size_t(1) << 16)
    {
    }

    // The slots under `key` in filing order.
    std::span<const Slot> Bucket(uint16_t key) const { return m_buckets[key]; }
    size_t KeyCount() const { return m_keyCount; }

protected:
    // Whether a slot under `key` satisfies `match`.
    template <typename Match>
    bool Holds(uint16_t key, Match&& match) const
    {
        const std::vector<Slot>& bucket = m_buckets[key];
        return std::any_of(bucket.begin(), bucket.end(), match);
    }

    void File(uint16_t key, const Slot& slot)
    {
        std::vector<Slot>& bucket = m_buckets[key];
        m_keyCount += bucket.empty() ? 1 : 0;
        bucket.push_back(slot);
    }

private:
    std::vector<std::vector<Slot>> m_buckets;
    size_t m_keyCount = 0;
};
