// Clustering one run of equal items into groups.

#include "engine/ScanFileXThread.h"

#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupPoolScan.h"
#include "engine/ScanCompare2CRC.h"
#include "model/ScanItem.h"

#include <algorithm>
#include <utility>

namespace {

TGroupItems* GroupOf(const TScanItem& item)
{
    return item.GroupState != nullptr ? item.GroupState->Group : nullptr;
}

// Whether some two items of the bucket are one file on disk; only then must
// a group be searched for another path of the file it is about to take.
bool HoldsOneFileTwice(const TScanItemList& items, const std::vector<int32_t>& positions)
{
    std::vector<std::pair<uint64_t, uint64_t>> files;
    for (const int32_t position : positions) {
        const TFileIdentity& identity = items[size_t(position)]->Identity;
        if (identity.Inode != 0)
            files.emplace_back(identity.Device, identity.Inode);
    }
    std::sort(files.begin(), files.end());
    return std::adjacent_find(files.begin(), files.end()) != files.end();
}

// The pair test ties a candidate to one member only (the head, or the member
// it matched): another path of the same file may stand elsewhere in the group.
bool GroupHoldsOtherPathOf(const TGroupItems& group, const TScanItem& item)
{
    return std::any_of(group.Items().begin(), group.Items().end(),
                       [&item](const TScanItem* member) { return AreTwoPathsOfOneFile(*member, item); });
}

} // namespace

void TScanFileXTh::GroupRunByHead(int32_t first, int32_t last)
{
    ItemsTreated += last - first + 1;
    for (const std::vector<int32_t>& bucket : ContentBuckets(first, last)) {
        if (Terminated())
            return;
        GroupBucketByHead(bucket);
    }
}

void TScanFileXTh::GroupBucketByHead(const std::vector<int32_t>& positions)
{
    // Each head collects, in list order, every later item in no group that
    // passes the pair test with it; the head leads its group.
    const bool aliases = HoldsOneFileTwice(*m_items, positions);
    for (size_t i = 0; i + 1 < positions.size(); ++i) {
        CurrentGroup = nullptr;
        TScanItem* head = ItemAt(positions[i]);
        if (!head->IsComparable() || GroupOf(*head) != nullptr)
            continue;
        m_currentItem = head;
        for (size_t j = i + 1; j < positions.size(); ++j) {
            TScanItem* candidate = ItemAt(positions[j]);
            if (!candidate->IsComparable() || GroupOf(*candidate) != nullptr)
                continue;
            PausePoint();
            if (Terminated())
                break;
            if (Test2Items(*head, *candidate) &&
                !(aliases && CurrentGroup != nullptr && GroupHoldsOtherPathOf(*CurrentGroup, *candidate)))
                AddToGroup(head, candidate);
            // An unreadable head has nothing more to compare.
            if (!head->IsComparable())
                break;
        }
        m_currentItem = nullptr;
        if (Terminated())
            break;
    }
    CurrentGroup = nullptr;
}

void TScanFileXTh::GroupRunTolerant(int32_t first, int32_t last)
{
    ItemsTreated += last - first + 1;
    for (const std::vector<int32_t>& bucket : ContentBuckets(first, last)) {
        if (Terminated())
            return;
        GroupBucketTolerant(bucket);
    }
}

void TScanFileXTh::GroupBucketTolerant(const std::vector<int32_t>& positions)
{
    // An item joins a group through any member of it.
    std::vector<TScanItem*>& pending = *PendingItems;
    std::vector<TScanItem*>& grouped = *GroupedItems;
    pending.clear();
    grouped.clear();
    const bool aliases = HoldsOneFileTwice(*m_items, positions);
    for (const int32_t position : positions) {
        TScanItem* x = ItemAt(position);
        if (!x->IsComparable())
            continue;
        m_currentItem = x;
        // An item grouped already (a run handed out again after a crash)
        // is only a member others may join.
        if (GroupOf(*x) == nullptr) {
            for (TScanItem* g : grouped) {
                if (!g->IsComparable() || !Test2Items(*x, *g) || (aliases && GroupHoldsOtherPathOf(*GroupOf(*g), *x)))
                    continue;
                GroupOf(*g)->AddItem(x);
                AddGroupedItem(x);
                break;
            }
            TGroupItems* group = GroupOf(*x);
            std::vector<TScanItem*> stillPending;
            for (TScanItem* p : pending) {
                if (!x->IsComparable() || !p->IsComparable() || !Test2Items(*x, *p) ||
                    (aliases && group != nullptr && GroupHoldsOtherPathOf(*group, *p))) {
                    stillPending.push_back(p);
                    continue;
                }
                if (group == nullptr) {
                    group = NewGroup(x, p);
                } else {
                    group->AddItem(p);
                    AddGroupedItem(p);
                }
                grouped.push_back(p);
            }
            pending.swap(stillPending);
        }
        if (GroupOf(*x) != nullptr)
            grouped.push_back(x);
        else if (x->IsComparable())
            pending.push_back(x);
        m_currentItem = nullptr;
        PausePoint();
        if (Terminated())
            break;
    }
    pending.clear();
    grouped.clear();
}

void TScanFileXTh::AddToGroup(TScanItem* head, TScanItem* candidate)
{
    if (CurrentGroup == nullptr) {
        CurrentGroup = NewGroup(head, candidate);
        return;
    }
    CurrentGroup->AddItem(candidate);
    AddGroupedItem(candidate);
}

TGroupItems* TScanFileXTh::NewGroup(TScanItem* first, TScanItem* second)
{
    TGroupItems* group = Pool->AddGroup(first, second);
    if (Scan->HashAlgo() == 1 && Scan->Criteria().bCompareContentWithSameCRC2)
        group->bNeedsByteCheck = true;
    if (Update == nullptr) {
        Update = std::make_unique<TGroupsUpdate>();
        Update->Init(Pool->Kind);
    }
    Update->AddNewGroup(group);
    return group;
}

void TScanFileXTh::AddGroupedItem(TScanItem* item)
{
    if (Update == nullptr) {
        Update = std::make_unique<TGroupsUpdate>();
        Update->Init(Pool->Kind);
    }
    // Nothing when the item's group is new in this batch.
    Update->AddGroupedItem(item);
}
