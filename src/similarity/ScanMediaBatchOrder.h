#pragma once

#include "model/ScanGroupDevice.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// The order in which a similar-media pool's finished batches are grouped:
// the order of its work lists, list after list, each from its first position
// to its last, whatever order the workers finish them in. The grouping makes
// the item being placed the master of a new group and lets an item join the
// first fitting group it meets, so a different order gives other masters,
// other groups and other totals for the same files.
//
// A finished batch is held until every earlier position has been grouped or
// passed over; the held entries are records of a few words, the items
// themselves stay in their lists. Main thread only.
class TBatchOrder {
public:
    // Starts over for these work lists, in the pool's order.
    void Reset(const std::vector<const TGroupPoolDevice*>& lists);

    // A finished batch to group in its turn; with `group` false, positions
    // that will never be grouped, which only open the way for those after.
    void Hold(const TWorkBatch& batch, bool group);
    // The next batch to group when its turn has come; false otherwise.
    // Passed-over positions on the way are stepped over.
    bool TakeNext(TWorkBatch& batch);
    // Any batch held, earliest first, over the gaps: when order no longer
    // matters, or nothing more will come.
    bool TakeAny(TWorkBatch& batch);
    bool Empty() const { return m_held.empty(); }

private:
    struct Held {
        TWorkBatch Batch;
        bool Group = false;
    };
    using Key = std::pair<size_t, int32_t>; // list, first position
    size_t ListOf(const TWorkBatch& batch) const;

    std::vector<const TGroupPoolDevice*> m_lists;
    // The first position not yet grouped nor passed over, per list.
    std::vector<int32_t> m_next;
    size_t m_current = 0;
    std::map<Key, Held> m_held;
};
