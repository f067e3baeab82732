/*
 * Groups the videos of each work batch as they arrive. ManageItems walks the batch's index range
 * and hands each item to PlaceItem. PlaceItem prepares the item's fingerprint and gathers
 * candidates from the bucket map under each of its hash keys. It pretests each candidate and
 * compares the survivors, grouped ones first, through the shared comparer. Only then does it file
 * the item under its own keys, so an item is only ever compared with earlier ones and never with
 * itself.
 */
#include "similarity/ScanFileVideoGroup.h"

#include "engine/ScanParams.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"
#include "model/ScanItemMediaValues.h"
#include "model/ScanItemPairTests.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

TGroupItems* GroupOf(const TScanItem& item)
{
    // An item with no group state counts as ungrouped.
    return item.GroupState ? item.GroupState->Group : nullptr;
}

// Smaller over larger; 1.0 when the larger is 0. Kept in double precision,
// so that two different sizes never round to a ratio of 1.
double Ratio(double x, double y)
{
    // For example, Ratio(300, 400) = 0.75, so a sizeRatioMin of 0.8 rejects that pair.
    const double larger = std::max(x, y);
    return larger == 0.0 ? 1.0 : std::min(x, y) / larger;
}

// Candidates in the order they were first found, each once.
class TCandidateList {
public:
    void Append(TScanItem* item)
    {
        // A candidate reached through several shared keys is kept only once, at the place it was
        // first found.
        if (members_.insert(item).second)
            items_.push_back(item);
    }
    const std::vector<TScanItem*>& Items() const { return items_; }

private:
    std::vector<TScanItem*> items_;
    std::unordered_set<TScanItem*> members_;
};

} // namespace

// bucketMask_ reads comparer_.Row() safely because comparer_ is declared, and so built, before it.
TScanFileVideoGroup::TScanFileVideoGroup(TGroupPool& pool, const ScanParams& params, int32_t tableCapacity)
    : pool_(&pool)
    , params_(&params)
    , comparer_(pool.Scan->Criteria().Sensibility, tableCapacity)
    , bucketMask_(params.SimilarContentDefaultMode ? comparer_.Row().BucketMask : 0)
{
}

std::unique_ptr<TGroupsUpdate> TScanFileVideoGroup::ManageItems(const TWorkBatch& batch)
{
    auto update = std::make_unique<TGroupsUpdate>();
    update->Init(skVideo);
    if (batch.Items) {
        // The range is clipped to the list: with First -2, Last 10 and five items, indices 0 to 4
        // are visited.
        for (int32_t index = std::max(batch.First, 0); index <= batch.Last && size_t(index) < batch.Items->size();
             ++index) {
            if (TScanItem* item = (*batch.Items)[size_t(index)].get())
                PlaceItem(*item, *update);
        }
    }
    // A batch with no items, or none that changed any group, yields null.
    if (update->IsEmpty())
        return nullptr;
    return update;
}

void TScanFileVideoGroup::PlaceItem(TScanItem& item, TGroupsUpdate& update)
{
    if (GroupOf(item) || !item.IsComparable())
        return;
    TVideoSubHash* fingerprint = item.VideoSubHash();
    if (!fingerprint)
        return;
    const TVideoSensibility& row = comparer_.Row();
    // The item's maps must be ready before any comparison reads them.
    PrepareVideoTimestampMaps(*fingerprint, row.AlignMask, bucketMask_, ItemDuration(item));

    TCandidateList grouped, ungrouped;
    for (const uint32_t key : *fingerprint->HashSet) {
        for (TScanItem* candidate : buckets_.Bucket(key)) {
            if (!candidate)
                continue;
            // Counted per bucket hit, before the pretest and before duplicates are dropped.
            ++pairTests_;
            if (!TestPairCriteria(item, *candidate, row.SizeRatioMin, row.DurationRatioMin))
                continue;
            (GroupOf(*candidate) ? grouped : ungrouped).Append(candidate);
        }
    }

    // Only the first similar grouped candidate is joined; the other groups are not tried.
    for (TScanItem* candidate : grouped.Items()) {
        if (Similar(item, *candidate)) {
            GroupOf(*candidate)->AddItem(&item);
            update.AddGroupedItem(&item);
            break;
        }
    }
    // Having joined a group, the item pulls every similar ungrouped candidate into it.
    if (TGroupItems* group = GroupOf(item)) {
        for (TScanItem* candidate : ungrouped.Items()) {
            if (Similar(item, *candidate)) {
                group->AddItem(candidate);
                update.AddGroupedItem(candidate);
            }
        }
    } else {
        // Until the item has a group, each similar candidate is passed with it to AddGroup; once
        // GroupOf(item) returns a group, later similar candidates join it.
        for (TScanItem* candidate : ungrouped.Items()) {
            if (!Similar(item, *candidate))
                continue;
            if (TGroupItems* own = GroupOf(item))
                own->AddItem(candidate);
            else
                update.AddNewGroup(pool_->AddGroup(&item, candidate));
        }
    }

    for (const uint32_t key : *fingerprint->HashSet)
        buckets_.AddItem(key, &item);
}

bool TScanFileVideoGroup::Similar(TScanItem& item, TScanItem& candidate)
{
    // The candidate's fingerprint is loaded before it is read, since the stored item may not hold
    // it.
    candidate.LoadSubHashByKind(0);
    TVideoSubHash* fingerprint = candidate.VideoSubHash();
    if (!fingerprint)
        return false;
    // The candidate's plan follows its own duration, not the item's.
    const TVideoSensibility& row = comparer_.Row();
    PrepareVideoTimestampMaps(*fingerprint, row.AlignMask, bucketMask_, ItemDuration(candidate));
    // Counts only the pairs that reach CompareVideos.
    ++comparisons_;
    return comparer_.CompareVideos(item, candidate);
}

bool TScanFileVideoGroup::TestPairCriteria(const TScanItem& item, const TScanItem& candidate, float sizeRatioMin,
                                           float durationRatioMin) const
{
    // Both ratio checks apply only with content comparison: the size check is off when
    // sizeRatioMin is 0, and the duration check is off without CompareDurationVideo.
    if (item.Criteria().bCompareContent) {
        if (sizeRatioMin != 0.0f &&
            double(sizeRatioMin) > Ratio(double(item.ContentSize()), double(candidate.ContentSize())))
            return false;
        if (params_->CompareDurationVideo &&
            double(durationRatioMin) > Ratio(double(ItemDuration(item)), double(ItemDuration(candidate))))
            return false;
    }
    // Evaluated in order, stopping at the first criterion that fails.
    return TestPropertiesCriteria(item, candidate) && TestMetadataCriteria(item, candidate) &&
           TestVideoInfoCriteria(item, candidate);
}
