/*
 * Computes two display rules from an item's group state and takes its allocations from the
 * fixed-block heap. The hide rule also reads the main window's option, so a deleted or moved
 * item's result follows the check box.
 */
#include "model/ScanItemGroupState.h"

#include "foundation/FixedBlockHeap.h"

std::atomic<bool> gAutoHideEmptyGroups{false};

bool IsInFault(const TGroupItemState& state)
{
    return state.State == 1 || (state.State == kItemInPlace && state.bFailedInJob);
}

bool IsItemHidden(const TGroupItemState& state)
{
    if (state.bHidden)
        return true;
    // Relaxed load: the flag guards no other field, so only its own value is read.
    return gAutoHideEmptyGroups.load(std::memory_order_relaxed) &&
           (state.State == kItemDeleted || state.State == kItemMoved);
}

// One state per grouped file: a large scan holds hundreds of thousands.
static_assert(sizeof(TGroupItemState) <= 80, "keep the byte fields of TGroupItemState together");

void* TGroupItemState::operator new(std::size_t size)
{
    return AllocateBlockOf<TGroupItemState>(size);
}

void TGroupItemState::operator delete(void* state, std::size_t size) noexcept
{
    FreeBlockOf<TGroupItemState>(state, size);
}
