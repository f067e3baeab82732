/*
 * Keeps one group of scan items in display order, with the master at index 0, and answers
 * questions about hiding, selection and visible positions. Each item carries a group state that
 * AddItem creates and points back at the group. Every query reads the item's flags and state
 * through that pointer, so an item must have been added before any other method sees it.
 * Visibility, existence and selection are read afresh on each call, so GetStats, CountVisible and
 * CountSelected rescan the whole list every time. Reordering only permutes the vector; Volume and
 * the items' states stay as they were.
 */
#include "model/ScanGroupItems.h"

#include "foundation/ExceptionEx.h"
#include "foundation/LibGenPathTexts.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

namespace {

// Every item of a group has its state: the group made it when it added the item.
const TGroupItemState& stateOf(const TScanItem* item)
{
    // Dereferences GroupState without a check; the precondition is that AddItem gave the item a
    // state before it entered m_items.
    return *item->GroupState;
}

bool isVisible(const TScanItem* item)
{
    return !IsItemHidden(stateOf(item));
}

bool exists(const TScanItem* item)
{
    // States 0 and 1 count as existing; any state of 2 or above does not.
    return stateOf(item).State < 2;
}

bool isSelected(const TScanItem* item)
{
    return stateOf(item).bSelected;
}

} // namespace

TGroupItems::TGroupItems(TGroupItemsPool* pool, TScanItem* first, TScanItem* second, int32_t groupType)
    : GroupType(groupType)
    , Pool(pool)
{
    AddItem(first);
    // A failure of the first AddItem needs no undoing, since AddItem leaves the item as it was;
    // only a failure of the second must detach the first item.
    try {
        AddItem(second);
    } catch (...) {
        // The group is not made: the first item must not point to it.
        if (first != nullptr)
            first->GroupState->Group = nullptr;
        throw;
    }
}

void TGroupItems::AddItem(TScanItem* item)
{
    if (item == nullptr)
        return;
    try {
        // Room first and the state next, so that a failure changes nothing.
        m_items.reserve(m_items.size() + 1);
        // Ungrouped and folder groups pass false here; only groups of found files ask
        // CreateGroupState for the big-file test.
        TGroupItemState& state = item->CreateGroupState(GroupType != kGroupUngrouped && GroupType != kGroupFolders);
        Volume += item->Size;
        state.Group = this;
        m_items.push_back(item);
    } catch (const std::exception& e) {
        // Only std::exception is wrapped with this location; anything else thrown passes through
        // unchanged.
        throw ExceptionEx(ZT_SOURCE_FILE, __LINE__, QStringLiteral("AddItem"), e, LOG_ERROR, QString(), -1);
    }
}

bool TGroupItems::IsPoolHidden() const
{
    return Pool != nullptr && Pool->IsGroupHidden(*this);
}

bool TGroupItems::AreAllItemsHidden() const
{
    for (const TScanItem* item : m_items) {
        const TGroupItemState& state = stateOf(item);
        if (!state.bHidden && state.State != kItemDeleted && state.State != kItemMoved)
            return false;
    }
    return true;
}

bool TGroupItems::IsHidden() const
{
    if (bHidden || IsPoolHidden())
        return true;
    // With the option off, a group whose items are all deleted or moved still shows unless the
    // grid or the pool hid it.
    if (!gAutoHideEmptyGroups.load(std::memory_order_relaxed))
        return false;
    return AreAllItemsHidden();
}

int32_t TGroupItems::UnhideAll()
{
    int32_t changed = 0;
    for (TScanItem* item : m_items) {
        if (item->GroupState->bHidden) {
            item->GroupState->bHidden = false;
            ++changed;
        }
    }
    return changed;
}

int32_t TGroupItems::HideSelected()
{
    int32_t changed = 0;
    for (TScanItem* item : m_items) {
        TGroupItemState& state = *item->GroupState;
        // Items already hidden are not counted, so a second call in a row returns 0.
        if (state.bSelected && !state.bHidden) {
            state.bHidden = true;
            ++changed;
        }
    }
    return changed;
}

void TGroupItems::GetSelectedItems(std::vector<TScanItem*>& list) const
{
    for (TScanItem* item : m_items) {
        if (isSelected(item))
            list.push_back(item);
    }
}

int32_t TGroupItems::FindNextSelected(int32_t start) const
{
    if (start < 0)
        return -1;
    // A start at or past the end runs no iteration and gives -1.
    for (int32_t i = start; i < Count(); ++i) {
        if (isSelected(m_items[size_t(i)]))
            return i;
    }
    return -1;
}

int32_t TGroupItems::FindPrevSelected(int32_t start) const
{
    // INT32_MAX means "from the last item"; in an empty group that becomes -1 and the range check
    // below returns -1.
    if (start == std::numeric_limits<int32_t>::max())
        start = Count() - 1;
    if (start < 0 || start >= Count())
        return -1;
    for (int32_t i = start; i >= 0; --i) {
        if (isSelected(m_items[size_t(i)]))
            return i;
    }
    return -1;
}

int32_t TGroupItems::CountSelected(bool existingOnly) const
{
    const TGroupStats stats = GetStats();
    return existingOnly ? stats.NumSelectedExisting : stats.NumSelected;
}

int32_t TGroupItems::CountVisible() const
{
    return GetStats().NumVisible;
}

TScanItem* TGroupItems::GetVisibleItem(int32_t n) const
{
    const int32_t index = VisibleToIndex(n, 0, 0);
    return index < 0 ? nullptr : m_items[size_t(index)];
}

int32_t TGroupItems::VisibleToIndex(int32_t n, int32_t startIndex, int32_t startCount) const
{
    if (startIndex < 0)
        return -1;
    int32_t number = startCount;
    // Example: visibility [yes, no, yes, yes] with n = 1 passes index 0 as number 0, skips index 1
    // and returns 2; resuming with startIndex 3, startCount 2 and n = 2 returns 3.
    for (int32_t i = startIndex; i < Count(); ++i) {
        if (!isVisible(m_items[size_t(i)]))
            continue;
        if (number == n)
            return i;
        ++number;
    }
    return -1;
}

int32_t TGroupItems::FindNextVisible(int32_t n, bool existingOnly) const
{
    const int32_t after = VisibleToIndex(n, 0, 0);
    // When visible item n is not found, after is -1 and the scan begins at index 0.
    for (int32_t i = after + 1; i < Count(); ++i) {
        const TScanItem* item = m_items[size_t(i)];
        if (isVisible(item) && (!existingOnly || exists(item)))
            return i;
    }
    return -1;
}

TScanItem* TGroupItems::SetMaster(TScanItem* item)
{
    // The master and the chosen item swap places and the items between them stay put; choosing the
    // current master returns it and changes nothing.
    const auto found = std::find(m_items.begin(), m_items.end(), item);
    if (found == m_items.end())
        throw MAKE_EXCEPTION_EX(QStringLiteral("Item not in the group!"), LOG_ERROR, QString(), -1);
    TScanItem* former = m_items.front();
    std::swap(*found, m_items.front());
    return former;
}

int32_t TGroupItems::MoveItem(int32_t from, int32_t to)
{
    if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
        return 1;
    TScanItem* item = m_items[size_t(from)];
    // After the erase, `to` indexes the shorter vector, so the item ends at final index `to`.
    // Example: [A,B,C,D] with from 0 and to 2 gives [B,C,A,D].
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, item);
    return 0;
}

bool TGroupItems::IsMasterDeleted() const
{
    const TScanItem* first = GetVisibleItem(0);
    // Checks the first visible item, which need not be index 0, and requires some visible item
    // that exists so that a replacement can be found.
    return first != nullptr && stateOf(first).State == kItemDeleted && GetStats().NumExisting > 0;
}

bool TGroupItems::ReplaceDeletedMaster()
{
    const TScanItem* first = GetVisibleItem(0);
    if (first == nullptr || stateOf(first).State != kItemDeleted)
        return false;
    // Searches after visible item number 0, that is after `first`, for a visible item that exists.
    const int32_t replacement = FindNextVisible(0, true);
    if (replacement < 0)
        return false;
    std::swap(m_items.front(), m_items[size_t(replacement)]);
    return true;
}

TGroupStats TGroupItems::GetStats() const
{
    TGroupStats stats;
    for (const TScanItem* item : m_items) {
        if (!isVisible(item))
            continue;
        // Only visible items feed the counters; NumItems alone counts hidden items as well.
        ++stats.NumVisible;
        if (exists(item)) {
            ++stats.NumExisting;
            stats.VolumeExisting += item->Size;
        }
        if (isSelected(item)) {
            ++stats.NumSelected;
            if (exists(item))
                ++stats.NumSelectedExisting;
        }
    }
    stats.NumItems = Count();
    // Example: visible existing items of sizes 100 (master), 40 and 60 give VolumeExisting 200 and
    // VolumeDuplicates 100.
    stats.VolumeDuplicates = stats.VolumeExisting;
    // An empty group has no master to leave out.
    if (!m_items.empty()) {
        const TScanItem* master = m_items.front();
        if (isVisible(master) && exists(master))
            stats.VolumeDuplicates -= master->Size;
    }
    return stats;
}

bool TGroupItems::HasItemInFolder(const QString& folder, bool exact) const
{
    for (const TScanItem* item : m_items) {
        const int nesting = ComparePathNesting(*item->Folder, folder);
        // Nesting result 3 is accepted in both modes; result 1 is accepted only when `exact` is
        // false.
        if (nesting == 3 || (!exact && nesting == 1))
            return true;
    }
    return false;
}

bool TGroupItems::HasMixedPathFlag() const
{
    bool fromList = false;
    bool others = false;
    for (const TScanItem* item : m_items) {
        (item->bFromSearchList ? fromList : others) = true;
        if (fromList && others)
            return true;
    }
    return false;
}
