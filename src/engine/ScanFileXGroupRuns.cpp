// Clustering one run of equal items into groups.

#include "engine/ScanFileXThread.h"

#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"

#include <memory>
#include <vector>

namespace {

TGroupItems* GroupOf(const TScanItem& item)
{
    return item.GroupState != nullptr ? item.GroupState->Group : nullptr;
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
            if (Test2Items(*head, *candidate))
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
    for (const int32_t position : positions) {
        TScanItem* x = ItemAt(position);
        if (!x->IsComparable())
            continue;
        m_currentItem = x;
        // An item grouped already (a run handed out again after a crash)
        // is only a member others may join.
        if (GroupOf(*x) == nullptr) {
            for (TScanItem* g : grouped) {
                if (!g->IsComparable() || !Test2Items(*x, *g))
                    continue;
                GroupOf(*g)->AddItem(x);
                AddGroupedItem(x);
                break;
            }
            TGroupItems* group = GroupOf(*x);
            std::vector<TScanItem*> stillPending;
            for (TScanItem* p : pending) {
                if (!x->IsComparable() || !p->IsComparable() || !Test2Items(*x, *p)) {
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
    // Joins the pool's groups at the hand-over, in the order of the list.
    m_newGroups.push_back(std::make_unique<TGroupItems>(Pool, first, second, kGroupFound));
    TGroupItems* group = m_newGroups.back().get();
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
