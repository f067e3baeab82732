#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <vector>

class TScanItem;

// The index through which the video grouping finds candidates: an ordered
// map from a 32-bit bucket key (a masked frame hash) to the videos filed
// under it, in filing order. It points to the items; their work lists own
// them. Only the grouping touches it, on the main thread one batch at a
// time, so it takes no lock.
class VideoBucketMap {
public:
    // Files `item` under `key`; false, and nothing changed, when it is
    // there already. One item may stand under several keys.
    bool AddItem(uint32_t key, TScanItem* item)
    {
        TBucket& bucket = buckets_[key];
        if (!bucket.Members.insert(item).second)
            return false;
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
    struct TBucket {
        std::vector<TScanItem*> Items;
        std::set<TScanItem*> Members;
    };
    std::map<uint32_t, TBucket> buckets_;
};
