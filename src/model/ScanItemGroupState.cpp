#include "model/ScanItemGroupState.h"

std::atomic<bool> gAutoHideEmptyGroups{false};

bool IsItemHidden(const TGroupItemState& state)
{
    if (state.bHidden)
        return true;
    return gAutoHideEmptyGroups.load(std::memory_order_relaxed) &&
           (state.State == kItemDeleted || state.State == kItemMoved);
}

// One state per grouped file: a large scan holds hundreds of thousands.
static_assert(sizeof(TGroupItemState) <= 88, "keep the byte fields of TGroupItemState together");
