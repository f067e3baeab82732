#pragma once

#include "model/ScanGroupDevice.h"
#include "model/ScanGroupItemsUpdate.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class TScanItem;

// The grouping of one finished batch, as the similar-media searches do it:
// the batch's items placed one after the other.
namespace ScanMediaBatch {

// A list of candidates in order of finding, each once.
struct TCandidates {
    std::vector<TScanItem*> List;
    std::set<const TScanItem*> Members;

    void Clear()
    {
        List.clear();
        Members.clear();
    }
    void Add(TScanItem* item)
    {
        if (Members.insert(item).second)
            List.push_back(item);
    }
};

// Logs the exception being handled while `item` was placed.
void LogPlacementFailure(const TScanItem& item);

// `Placing` is built over the grouping and the update, and places one item
// at a time. The update, or null when it holds nothing.
template <class Placing, class Grouping>
std::unique_ptr<TGroupsUpdate> PlaceItems(const Grouping& grouping, const TWorkBatch& batch)
{
    auto update = std::make_unique<TGroupsUpdate>();
    update->Init(grouping.Pool->Kind);
    if (batch.Items != nullptr && batch.First >= 0) {
        Placing placing(grouping, *update);
        const int32_t last = std::min(batch.Last, int32_t(batch.Items->size()) - 1);
        for (int32_t index = batch.First; index <= last; ++index) {
            TScanItem& item = *(*batch.Items)[size_t(index)];
            // One file that cannot be placed costs neither the rest of the
            // batch nor the groups already made.
            try {
                placing.Place(item);
            } catch (...) {
                LogPlacementFailure(item);
            }
        }
    }
    if (update->IsEmpty())
        return nullptr;
    return update;
}

} // namespace ScanMediaBatch
