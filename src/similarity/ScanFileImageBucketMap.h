#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <vector>

class TScanItem;

// The index through which the similar-media groupings find candidates: an
// ordered map from a 16-bit bucket key to the items filed under it, in the
// order they were filed. It only points to the items; their device lists
// own them. Filled and read by the grouping alone, which runs on the main
// thread one batch at a time, so it takes no lock.
template <typename Item>
class TBucketMap {
public:
    // Files `item` under `key`; false, and nothing changed, when it is
    // there already. One item may stand under several keys.
    bool AddItem(uint16_t key, Item* item)
    {
        TBucket& bucket = buckets_[key];
        if (!bucket.Members.insert(item).second)
            return false;
        bucket.Items.push_back(item);
        return true;
    }

    // The items under `key` in filing order; empty when the key has none.
    std::span<Item* const> Bucket(uint16_t key) const
    {
        const auto found = buckets_.find(key);
        if (found == buckets_.end())
            return {};
        return found->second.Items;
    }

    size_t KeyCount() const { return buckets_.size(); }

private:
    struct TBucket {
        std::vector<Item*> Items;
        std::set<Item*> Members;
    };
    std::map<uint16_t, TBucket> buckets_;
};

using TLockedBucketMap = TBucketMap<TScanItem>;
