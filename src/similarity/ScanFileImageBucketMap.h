#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TScanItem;

// The index through which the similar-media groupings find candidates: a map
// from a bucket key (a masked hash: 16 bits for images, 32 for video frames)
// to the items filed under it, in filing order. It only points to the items;
// their work lists own them. Filled and read by a grouping alone, which runs
// on the main thread one batch at a time, so it takes no lock.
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

using TLockedBucketMap = TBucketMap<uint16_t>;
