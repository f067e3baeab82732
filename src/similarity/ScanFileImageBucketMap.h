#pragma once

#include "similarity/ScanFileKeyBuckets.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TScanItem;

// The index through which the similar-video grouping finds candidates: a map
// from a bucket key (a masked frame hash) to the items filed under it, in
// filing order. It only points to the items; their work lists own them.
// Filled and read by a grouping alone, which runs on the main thread one
// batch at a time, so it takes no lock.
//
// A large video scan files millions of keys, most of them under one or two
// items: keys are only ever looked up exactly, so they are hashed rather
// than ordered, and a bucket keeps a set of its items only once it is long
// enough for a search of its list to cost more.
template <typename Key, typename Item = TScanItem>
class TBucketMap {
public:
    // Files `item` under `key`; false, and nothing changed, when it is
    // there already. One item may stand under several keys.
    bool AddItem(Key key, Item* item)
    {
        TBucket& bucket = buckets_[key];
        if (bucket.Members) {
            if (!bucket.Members->insert(item).second)
                return false;
        } else {
            if (std::find(bucket.Items.begin(), bucket.Items.end(), item) != bucket.Items.end())
                return false;
            if (bucket.Items.size() + 1 >= kSearchedBucketSize) {
                bucket.Members = std::make_unique<std::unordered_set<Item*>>(bucket.Items.begin(), bucket.Items.end());
                bucket.Members->insert(item);
            }
        }
        bucket.Items.push_back(item);
        return true;
    }

    // The items under `key` in filing order; empty when the key has none.
    std::span<Item* const> Bucket(Key key) const
    {
        const auto found = buckets_.find(key);
        if (found == buckets_.end())
            return {};
        return found->second.Items;
    }

    size_t KeyCount() const { return buckets_.size(); }

private:
    static constexpr size_t kSearchedBucketSize = 16;
    struct TBucket {
        std::vector<Item*> Items;
        std::unique_ptr<std::unordered_set<Item*>> Members;
    };
    std::unordered_map<Key, TBucket> buckets_;
};

// One image under a key, with copies of the hashes the final test compares
// first: its main DCT hash, the five turned and mirrored forms of its first
// half, and its second half. Almost every image under a key lies far from
// the one being placed in all of them, and is turned away on the slot
// alone; the item's own hashes decide.
struct TImageSlot {
    TScanItem* Item;
    std::array<uint64_t, 6> Hashes;
    uint64_t High;
};

// The similar-images pool's bucket map: images by 16-bit key, in filing
// order.
class TLockedBucketMap : public TKeyBuckets<TImageSlot> {
public:
    // Files `item` under `key`, with the main hash and the variants of
    // `hashes` (those it lacks left 0). False, and nothing changed, when it
    // is there already.
    bool AddItem(uint16_t key, TScanItem* item, std::span<const uint64_t> hashes);
};
