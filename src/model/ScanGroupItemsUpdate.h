#pragma once

#include "platform/Messages.h"

#include <cstdint>
#include <memory>
#include <vector>

class TGroupItems;
class TScanItem;

// A batch of fresh results that a pool worker hands to its scan on the main
// thread: groups made since the last batch, and items that joined groups
// handed over earlier. The batch owns its lists, not the groups and items.
//
// A worker calls Init with its pool's kind, AddNewGroup for each group it
// makes and AddGroupedItem for each item it adds to an older group, then,
// unless IsEmpty, posts the batch with PostGroupsUpdate.
struct TGroupsUpdate : platform::MessagePayload {
    std::vector<TGroupItems*> NewGroups;
    std::vector<TScanItem*> GroupedItems;
    // The kind of the pool that filled the batch: 0 identical files, 1
    // images, 2 videos, 3 audio; the results grid sizes the new rows by it.
    int8_t MediaKind = 0;

    // Sets the kind and starts with empty lists.
    void Init(int8_t kind);
    void AddNewGroup(TGroupItems* group);
    // Nothing when the item's group is one of this batch's new groups, which
    // carries it already.
    void AddGroupedItem(TScanItem* item);
    bool IsEmpty() const;
    // Releases the lists; the groups and items stay.
    void Free();
};

// The message that carries a batch to the scan's message window: wParam the
// batch's MediaKind, lParam 0, the batch its payload.
constexpr uint32_t WM_SCAN_GROUPS = platform::WM_USER + 39;

// Posts the batch, with its ownership, to `target` on the main thread. Safe
// from any thread and under any lock: it never waits for the main thread.
// False when the target is gone; the batch is then freed, the groups and
// items untouched. A null batch asks the scan only to refresh its counters.
bool PostGroupsUpdate(platform::WindowHandle target, std::unique_ptr<TGroupsUpdate> batch);

// The receiving side: the batch a WM_SCAN_GROUPS message carries, or null
// when the payload is something else (it is then freed).
std::unique_ptr<TGroupsUpdate> TakeGroupsUpdate(std::unique_ptr<platform::MessagePayload> payload);
