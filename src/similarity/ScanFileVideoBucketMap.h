#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TScanItem;

// The index through which the video grouping finds candidates: a map from a
// 32-bit bucket key (a masked frame hash) to the videos filed under it, in
// filing order. It points to the items; their work lists own them. Only the
// grouping touches it, on the main thread one batch at a time, so it takes
// no lock.
//
// A large scan files millions of keys, most of them under one or two videos:
// keys are only ever looked up exactly, so they are hashed rather than
// ordered, and a bucket keeps a set of its videos only once it is long
// enough for a search of its list to cost more.
class VideoBucketMap {
public:
    // Files `item` under `key`; false, and nothing changed, when it is
    // there already. One item may stand under several keys.
    bool AddItem(uint32_t key, TScanItem* item)
    {
        TBucket& bucket = buckets_[key];
        if (bucket.Members) {
            if (!bucket.Members->insert(item).second)
                return false;
        } else {
            if (std::find(bucket.Items.begin(), bucket.Items.end(), item) != bucket.Items.end())
                return false;
            if (bucket.Items.size() + 1 >= kSearchedBucketSize)
                bucket.Members = std::make_unique<std::unordered_set<TScanItem*>>(bucket.Items.begin(),
                                                                                  bucket.Items.end());
            if (bucket.Members)
                bucket.Members->insert(item);
        }
        bucket.Items.push_back(item);
        return true;
    }

    // The items under `key` in filing order; empty when the key has none.
    std::span<TScanItem* const> Bucket(uint32_t key) const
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
        std::vector<TScanItem*> Items;
        std::unique_ptr<std::unordered_set<TScanItem*>> Members;
    };
    std::unordered_map<uint32_t, TBucket> buckets_;
};
