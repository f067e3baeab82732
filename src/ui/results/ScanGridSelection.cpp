/*
 * Keeps the grid's file selection and moves a cursor through it. Selected files sit in m_selected
 * in the order they were picked, and each item's GridWord0 holds its 1-based slot there (0 when
 * unselected). Unselecting leaves a null hole, while m_selectedCount and m_selectedVolume track
 * only live entries. Bulk operations and MousePress all funnel through SelectItem and UnselectItem
 * so these stay in step. The same model also reorders files inside a group by drag and drop and
 * walks selected files and groups for the navigation commands.
 */
#include "ui/results/ScanGridModel.h"

#include "foundation/LibGenPaths.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"

#include <algorithm>
#include <climits>

namespace {

bool IsVisible(const TScanItem* item)
{
    return item && item->GroupState && !IsItemHidden(*item->GroupState);
}

// Reads bSelected before testing visibility, so every item of the group must carry group state.
bool HasSelectedVisible(const TGroupItems& group)
{
    for (const TScanItem* item : group.Items()) {
        if (item->GroupState->bSelected && IsVisible(item))
            return true;
    }
    return false;
}

// Position in the group's full item list, hidden files included; -1 when absent.
int32_t IndexIn(const TGroupItems& group, const TScanItem* item)
{
    const auto& items = group.Items();
    const auto it = std::find(items.begin(), items.end(), item);
    return it == items.end() ? -1 : int32_t(it - items.begin());
}

// The edge band of a cell in which a dragged file may be dropped.
constexpr int32_t kDropBand = 20;

} // namespace

void TScanGridModel::SelectItem(TScanItem* item)
{
    if (item == nullptr || !item->GroupState)
        return;
    TGroupItemState& state = *item->GroupState;
    // Files whose State is 2 or more are never selected, and an already selected file is not
    // appended twice.
    if (state.State >= 2 || state.bSelected)
        return;
    state.bSelected = true;
    m_selected.push_back(item);
    // Stores the 1-based slot just used: the first selection gets 1, so 0 can mean unselected.
    state.GridWord0 = int32_t(m_selected.size());
    ++m_selectedCount;
    m_selectedVolume += item->Size;
}

void TScanGridModel::UnselectItem(TScanItem* item)
{
    if (item == nullptr || !item->GroupState || !item->GroupState->bSelected)
        return;
    TGroupItemState& state = *item->GroupState;
    state.bSelected = false;
    // A GridWord0 of 0 wraps to the largest size_t, so the bounds check fails and no slot is
    // touched; a live slot is nulled rather than erased, so later items keep valid slots.
    const size_t slot = size_t(state.GridWord0 - 1);
    if (slot < m_selected.size() && m_selected[slot] == item)
        m_selected[slot] = nullptr;
    state.GridWord0 = 0;
    --m_selectedCount;
    m_selectedVolume -= item->Size;
    // Compacts once holes dominate. With 65 slots and 32 files still selected, 65 exceeds both 64
    // and 32 × 2 = 64, so compaction runs.
    if (m_selected.size() > 64 && m_selected.size() > size_t(m_selectedCount) * 2)
        CompactSelection();
}

// Moves live entries forward in their selection order and renumbers each GridWord0 to its new
// 1-based slot.
void TScanGridModel::CompactSelection()
{
    size_t out = 0;
    for (TScanItem* item : m_selected) {
        if (item == nullptr)
            continue;
        m_selected[out++] = item;
        item->GroupState->GridWord0 = int32_t(out);
    }
    m_selected.resize(out);
}

void TScanGridModel::UnselectAll()
{
    for (TScanItem* item : m_selected) {
        if (item) {
            item->GroupState->bSelected = false;
            item->GroupState->GridWord0 = 0;
        }
    }
    m_selected.clear();
    m_selectedCount = 0;
    m_selectedVolume = 0;
    // The navigation cursor goes too, so the next step starts again from the first selected file.
    m_cursor = nullptr;
    m_host.HideMetadataGrid();
}

void TScanGridModel::SelectOnly(TScanItem* item, bool keep)
{
    if (!keep)
        UnselectAll();
    SelectItem(item);
}

std::vector<TScanItem*> TScanGridModel::SelectedItems() const
{
    std::vector<TScanItem*> list;
    list.reserve(size_t(m_selectedCount));
    for (TScanItem* item : m_selected) {
        if (item)
            list.push_back(item);
    }
    return list;
}

// The earliest surviving selection, used as the starting point when there is no cursor.
TScanItem* TScanGridModel::FirstSelected() const
{
    for (TScanItem* item : m_selected) {
        if (item)
            return item;
    }
    return nullptr;
}

void TScanGridModel::SelectAll()
{
    UnselectAll();
    ForEachVisible([this](TGroupItems&, TScanItem* item, int32_t) { SelectItem(item); });
}

void TScanGridModel::SelectAllExceptMaster()
{
    UnselectAll();
    // Leaves out each file for which ForEachVisible passes 0 as its third argument.
    ForEachVisible([this](TGroupItems&, TScanItem* item, int32_t visible) {
        if (visible > 0)
            SelectItem(item);
    });
}

void TScanGridModel::InvertSelection()
{
    ForEachVisible([this](TGroupItems&, TScanItem* item, int32_t) { Apply(item, TSelectOp::Toggle); });
}

void TScanGridModel::SelectRange(int32_t col1, int32_t row1, int32_t col2, int32_t row2, bool clear)
{
    // Row 0, column 0 and "no cell" are no anchor and no target.
    if (col1 <= 0 || row1 <= 0 || col2 <= 0 || row2 <= 0)
        return;
    if (clear)
        UnselectAll();
    // Rows are clamped to the group count, and each row's columns to its own visible file count,
    // so a rectangle reaching past short rows selects only existing files. Anchor (4,6) and target
    // (2,3) cover rows 3 to 6 and columns 2 to 4.
    const int32_t lastRow = std::min(std::max(row1, row2), int32_t(m_groups->size()));
    for (int32_t row = std::min(row1, row2); row <= lastRow; ++row) {
        const TGroupItems* group = GetRowGroup(row);
        const int32_t lastCol = std::min(std::max(col1, col2), group->CountVisible());
        for (int32_t col = std::min(col1, col2); col <= lastCol; ++col)
            SelectItem(group->GetVisibleItem(col - kFixedCols));
    }
}

void TScanGridModel::Apply(TScanItem* item, TSelectOp op)
{
    if (item == nullptr)
        return;
    // Toggle selects an unselected file and unselects a selected one; Unselect also lands in the
    // else branch.
    if (op == TSelectOp::Select || (op == TSelectOp::Toggle && !item->GroupState->bSelected))
        SelectItem(item);
    else
        UnselectItem(item);
}

void TScanGridModel::ApplyToRow(int32_t row, TSelectOp op)
{
    const TGroupItems* group = GetRowGroup(row);
    if (group == nullptr)
        return;
    for (TScanItem* item : group->Items()) {
        if (IsVisible(item))
            Apply(item, op);
    }
}

void TScanGridModel::ApplyToColumn(int32_t col, TSelectOp op)
{
    // Header columns hold no files. A group with too few visible files yields null, which Apply
    // ignores.
    if (col < kFixedCols)
        return;
    for (const TGroupItems* group : *m_groups)
        Apply(group->GetVisibleItem(col - kFixedCols), op);
}

void TScanGridModel::SelectGroupRow(int32_t row, bool select)
{
    ApplyToRow(row, select ? TSelectOp::Select : TSelectOp::Unselect);
}

void TScanGridModel::SelectColumn(int32_t col, bool select)
{
    ApplyToColumn(col, select ? TSelectOp::Select : TSelectOp::Unselect);
}

void TScanGridModel::SelectInFolder(const QString& folder, bool withSubFolders)
{
    ForEachVisible([&](TGroupItems&, TScanItem* item, int32_t) {
        if (MatchPathToFolder(folder, *item->Folder, withSubFolders ? 1 : 0, true))
            SelectItem(item);
    });
}

// Each group is checked for any selected visible file before all of its visible files are
// selected.
void TScanGridModel::SelectEntireGroupsWithSelection()
{
    for (const TGroupItems* group : *m_groups) {
        if (!HasSelectedVisible(*group))
            continue;
        for (TScanItem* item : group->Items()) {
            if (IsVisible(item))
                SelectItem(item);
        }
    }
}

void TScanGridModel::SelectSearchedFiles()
{
    // Replaces the selection rather than adding to it, as SelectFailedFiles does.
    UnselectAll();
    ForEachVisible([this](TGroupItems&, TScanItem* item, int32_t) {
        if (item->bFromSearchList)
            SelectItem(item);
    });
}

void TScanGridModel::SelectFailedFiles()
{
    UnselectAll();
    ForEachVisible([this](TGroupItems&, TScanItem* item, int32_t) {
        if (IsInFault(*item->GroupState))
            SelectItem(item);
    });
}

void TScanGridModel::ToggleColumn(int32_t col)
{
    ApplyToColumn(col, TSelectOp::Toggle);
}

void TScanGridModel::ToggleRow(int32_t row)
{
    ApplyToRow(row, TSelectOp::Toggle);
}

bool TScanGridModel::IsWholeGroupSelected() const
{
    for (const TGroupItems* group : *m_groups) {
        const TGroupStats stats = group->GetStats();
        // Groups with no existing file never count, so an empty group cannot look wholly selected.
        if (stats.NumExisting > 0 && stats.NumSelectedExisting == stats.NumExisting)
            return true;
    }
    return false;
}

int32_t TScanGridModel::ConfirmWholeGroupsDelete(int32_t rememberedAnswer, const std::function<bool()>& askYes) const
{
    // Returns 3 when a remembered answer of 1 skips the question, and 0 when no group would be
    // emptied. Otherwise it returns 1 for yes and 2 for no; askYes runs only in that last case.
    if (rememberedAnswer == 1)
        return 3;
    if (!IsWholeGroupSelected())
        return 0;
    return askYes() ? 1 : 2;
}

bool TScanGridModel::MousePress(const TPress& press)
{
    const int32_t col = press.Col;
    const int32_t row = press.Row;
    bool startDrag = false;
    // The corner cell answers any mouse button. It unselects everything when every group's
    // existing files are all selected, which includes the case of no groups, and selects
    // everything otherwise.
    if (col == 0 && row == 0) {
        bool allSelected = true;
        for (const TGroupItems* group : *m_groups) {
            const TGroupStats stats = group->GetStats();
            if (stats.NumSelectedExisting != stats.NumExisting) {
                allSelected = false;
                break;
            }
        }
        if (allSelected)
            UnselectAll();
        else
            SelectAll();
        m_lastClick = {col, row};
        return false;
    }
    // Other buttons do nothing past this point and leave the last click unchanged.
    if (!press.Left)
        return false;
    // A header click without Ctrl first clears the selection. The column then selects its files,
    // unless all of its present files (State below 2) were already selected, in which case they
    // end up unselected. A Shift-click on a header only moves the anchor.
    if (row == 0 && col >= kFixedCols) {
        if (!press.Shift) {
            int32_t present = 0;
            int32_t selected = 0;
            for (const TGroupItems* group : *m_groups) {
                const TScanItem* item = group->GetVisibleItem(col - kFixedCols);
                if (item && item->GroupState->State < 2) {
                    ++present;
                    selected += item->GroupState->bSelected ? 1 : 0;
                }
            }
            if (!press.Ctrl)
                UnselectAll();
            SelectColumn(col, !(present != 0 && present == selected));
        }
    } else if (col == 0 && row >= kFixedRows) {
        if (!press.Shift) {
            const TGroupItems* group = GetRowGroup(row);
            const TGroupStats stats = group ? group->GetStats() : TGroupStats();
            if (!press.Ctrl)
                UnselectAll();
            // Row headers follow the same rule, judged by the group's stats instead of file by
            // file.
            SelectGroupRow(row, !(stats.NumSelected > 0 && stats.NumSelectedExisting == stats.NumExisting));
        }
    } else if (col >= kFixedCols && row >= kFixedRows) {
        TScanItem* item = GetCellItem(col, row);
        if (press.Shift) {
            // The range runs from the previous click, which may itself have been a Shift-click,
            // and adds to the selection.
            SelectRange(m_lastClick.Col, m_lastClick.Row, col, row, false);
        } else if (press.Ctrl) {
            if (item) {
                startDrag = true;
                Apply(item, TSelectOp::Toggle);
            }
        } else if (item) {
            // Clicking the only selected file unselects it; any other plain click on a file
            // selects just that file.
            if (m_selectedCount == 1 && item->GroupState->bSelected)
                UnselectItem(item);
            else
                SelectOnly(item, false);
        } else {
            UnselectAll();
        }
    } else if (!press.Shift && !press.Ctrl) {
        // Below the last row or right of the last column: no cell at all.
        UnselectAll();
    }
    m_lastClick = {col, row};
    return startDrag;
}

bool TScanGridModel::AcceptsDrop(TCell from, TCell to, int32_t x, int32_t cellWidth, bool targetHasFile)
{
    // x is the pointer's offset inside the target cell. Only same-row moves between data columns
    // onto an occupied cell qualify.
    if (!targetHasFile || to.Row != from.Row || to.Col == from.Col || to.Col < kFixedCols || from.Col < kFixedCols)
        return false;
    const bool nearLeft = x >= 0 && x < kDropBand;
    const bool nearRight = x < cellWidth && x >= cellWidth - kDropBand;
    // A neighbour accepts a drop only at its far edge, since its near edge is where the file
    // already sits. With a 150-pixel cell, the right neighbour accepts x from 130 to 149.
    if (to.Col == from.Col + 1)
        return nearRight;
    if (to.Col == from.Col - 1)
        return nearLeft;
    return nearLeft || nearRight;
}

// Turns a drop column into the visible index of the file to move onto, one less when the file
// comes from the left. Start 2, drop 5 gives 3 for the left half and 4 for the right; start 6,
// drop 5 gives 4 and 5.
int32_t TScanGridModel::DropIndex(int32_t startCol, int32_t dropCol, bool leftHalf)
{
    if (leftHalf)
        return startCol >= dropCol ? dropCol - 1 : dropCol - 2;
    return startCol >= dropCol ? dropCol : dropCol - 1;
}

bool TScanGridModel::DropItem(TCell from, TCell to, bool leftHalf)
{
    if (from.Row != to.Row || RefuseWhenBusy())
        return false;
    TGroupItems* group = GetRowGroup(from.Row);
    TScanItem* dragged = GetCellItem(from.Col, from.Row);
    if (group == nullptr || dragged == nullptr)
        return false;
    const TScanItem* target = group->GetVisibleItem(DropIndex(from.Col, to.Col, leftHalf));
    if (target == nullptr)
        return false;
    const TScanItem* oldMaster = group->Items().front();
    if (group->MoveItem(IndexIn(*group, dragged), IndexIn(*group, target)) != 0)
        return false;
    const TScanItem* newMaster = group->Items().front();
    // The front item is the group's master. When it changes, m_masterVolume shifts by the size
    // difference: 100 out and 250 in adds 150.
    if (newMaster != oldMaster)
        m_masterVolume += newMaster->Size - oldMaster->Size;
    return true;
}

TGroupItems* TScanGridModel::NextGroupWithSelection(const TGroupItems* group) const
{
    const auto& groups = *m_groups;
    const size_t n = groups.size();
    const auto it = std::find(groups.begin(), groups.end(), group);
    // Starts just after the given group, or at the first group when it is null or not listed, then
    // wraps round once; the given group itself is never returned.
    const size_t start = it == groups.end() ? 0 : size_t(it - groups.begin()) + 1;
    for (size_t k = 0; k < n; ++k) {
        TGroupItems* candidate = groups[(start + k) % n];
        if (candidate != group && HasSelectedVisible(*candidate))
            return candidate;
    }
    return nullptr;
}

TGroupItems* TScanGridModel::PrevGroupWithSelection(const TGroupItems* group) const
{
    const auto& groups = *m_groups;
    const size_t n = groups.size();
    const auto it = std::find(groups.begin(), groups.end(), group);
    // From the end for no group; else from the one before it.
    const size_t start = it == groups.end() ? n - 1 : size_t(it - groups.begin()) + n - 1;
    for (size_t k = 0; k < n; ++k) {
        // Adding n keeps the unsigned arithmetic from going below zero. From group 1 of 4, the
        // order is 0, 3, 2, then 1, which is skipped as the group itself.
        TGroupItems* candidate = groups[(start + n - k) % n];
        if (candidate != group && HasSelectedVisible(*candidate))
            return candidate;
    }
    return nullptr;
}

// A null item leaves the cursor where it was and returns it, so a step with nowhere to go reports
// the current file again.
TScanItem* TScanGridModel::GoTo(TScanItem* item)
{
    if (item)
        m_cursor = item;
    return m_cursor;
}

TScanItem* TScanGridModel::GoToSelected(bool forward, bool nextGroup)
{
    if (m_selectedCount == 0)
        return nullptr;
    if (m_cursor == nullptr)
        return GoTo(FirstSelected());
    TGroupItems* group = m_cursor->GroupState->Group;
    if (!nextGroup) {
        const int32_t index = IndexIn(*group, m_cursor);
        // Searches the cursor's own group first, from the neighbouring index, unless a whole-group
        // step was asked for.
        const int32_t found = forward ? group->FindNextSelected(index + 1) : group->FindPrevSelected(index - 1);
        if (found >= 0)
            return GoTo(group->Items()[size_t(found)]);
    }
    TGroupItems* other = forward ? NextGroupWithSelection(group) : PrevGroupWithSelection(group);
    if (other == nullptr)
        return GoTo(nullptr);
    // Stepping file by file backwards lands on the group's last selected
    // file; every other step on its first.
    const int32_t found = !forward && !nextGroup ? other->FindPrevSelected(INT32_MAX) : other->FindNextSelected(0);
    return GoTo(other->Items()[size_t(found)]);
}

TScanItem* TScanGridModel::GoToNextSelected()
{
    return GoToSelected(true, false);
}

TScanItem* TScanGridModel::GoToPrevSelected()
{
    return GoToSelected(false, false);
}

TScanItem* TScanGridModel::GoToNextGroup()
{
    return GoToSelected(true, true);
}

TScanItem* TScanGridModel::GoToPrevGroup()
{
    return GoToSelected(false, true);
}
