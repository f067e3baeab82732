#include "model/ScanGroupItemsUpdate.h"

#include "model/ScanItem.h"

#include <algorithm>
#include <utility>

void TGroupsUpdate::Init(int8_t kind)
{
    Free();
    MediaKind = kind;
}

void TGroupsUpdate::AddNewGroup(TGroupItems* group)
{
    NewGroups.push_back(group);
}

void TGroupsUpdate::AddGroupedItem(TScanItem* item)
{
    const TGroupItems* group = item->GroupState != nullptr ? item->GroupState->Group : nullptr;
    // The newest groups are the likeliest: search from the end.
    if (group != nullptr && std::find(NewGroups.rbegin(), NewGroups.rend(), group) != NewGroups.rend())
        return;
    GroupedItems.push_back(item);
}

bool TGroupsUpdate::IsEmpty() const
{
    return NewGroups.empty() && GroupedItems.empty();
}

void TGroupsUpdate::Free()
{
    std::vector<TGroupItems*>().swap(NewGroups);
    std::vector<TScanItem*>().swap(GroupedItems);
}

bool PostGroupsUpdate(platform::WindowHandle target, std::unique_ptr<TGroupsUpdate> batch)
{
    const uintptr_t kind = batch != nullptr ? uintptr_t(uint8_t(batch->MediaKind)) : 0;
    return platform::postMessage(target, WM_SCAN_GROUPS, kind, 0, std::move(batch));
}

std::unique_ptr<TGroupsUpdate> TakeGroupsUpdate(std::unique_ptr<platform::MessagePayload> payload)
{
    if (dynamic_cast<TGroupsUpdate*>(payload.get()) == nullptr)
        return nullptr;
    return std::unique_ptr<TGroupsUpdate>(static_cast<TGroupsUpdate*>(payload.release()));
}
