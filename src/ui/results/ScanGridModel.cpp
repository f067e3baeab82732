#include "ui/results/ScanGridModel.h"

#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsOrder.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanItem.h"
#include "model/ScanItemFileOps.h"
#include "settings/SettingsSwitches.h"

#include <algorithm>

namespace {

int8_t KindOf(const TGroupItems& group, int8_t fallback)
{
    return group.Pool ? group.Pool->PoolKind() : fallback;
}

bool PoolHides(const TGroupItems& group)
{
    return group.Pool && group.IsPoolHidden();
}

// A file marked as failed by the last operation goes back to in place.
void ClearFaultMark(TGroupItemState& state)
{
    if (state.State == 1) {
        state.State = kItemInPlace;
        state.ErrorCode = 0;
    }
}

// The thumbnail decoder code of a card whose files never get a thumbnail.
constexpr uint32_t kNoThumbnailCodec = 32768;

} // namespace

TRefreshProbe FileSystemRefreshProbe()
{
    TRefreshProbe probe;
    probe.Exists = [](const TScanItem& item) { return FileExists(item); };
    probe.Unchanged = [](const TScanItem& item) { return item.IsUnchanged(); };
    return probe;
}

TScanGridModel::TScanGridModel(TScanGridHost& host, int32_t sizeIndex)
    : m_host(host)
    , m_sizeIndex(std::clamp(sizeIndex, 0, kCellSizeSteps - 1))
{
    m_colWidths.assign(size_t(m_colCount), 0);
    m_rowHeights.assign(size_t(m_rowCount), GroupRowHeight(m_sizeIndex, host.IdenticalContent() ? 0 : 1));
    m_rowHeights[0] = HeaderRowHeight(m_sizeIndex, host.DpiScale());
    for (int32_t col = 0; col < m_colCount; ++col)
        SetColumnWidth(col, false);
}

TScanGridModel::~TScanGridModel()
{
    // The files of the unique view belong to the scan's pools, which outlive
    // the grid: they go back to being in no group rather than keep a state
    // that points to a group freed here.
    for (const std::unique_ptr<TGroupItems>& group : m_singleOwned)
        for (TScanItem* item : group->Items())
            if (item->GroupState && item->GroupState->Group == group.get())
                item->GroupState.reset();
}

bool TScanGridModel::IsBusy() const
{
    return m_jobRunning || m_host.IsWaitPanelShown();
}

bool TScanGridModel::RefuseWhenBusy()
{
    if (!IsBusy())
        return false;
    m_host.ShowBusyWarning();
    return true;
}

bool TScanGridModel::PassesSearchMode(const TGroupItems& group) const
{
    return !m_host.SearchFilesMode() || group.HasMixedPathFlag();
}

void TScanGridModel::GiveNumber(TGroupItems* group)
{
    if (group->GroupNo < 0)
        group->GroupNo = m_nextGroupId++;
}

void TScanGridModel::AcceptGroup(TGroupItems* group, int32_t& largest)
{
    if (PoolHides(*group)) {
        m_hidden->push_back(group);
    } else {
        GiveNumber(group);
        m_groups->push_back(group);
    }
    group->bInGrid = true;
    ++m_groupCount;
    for (TScanItem* item : group->Items())
        CountItem(*item);
    if (group->Count() > 0)
        m_masterVolume += group->Items().front()->Size;
    m_masterVolume += uint64_t(SortItems(*group, m_host.DuplicatesOrder()));
    largest = std::max(largest, group->Count());
}

namespace {

// Another name of a file the totals count already.
bool IsFurtherName(const TScanItem& item)
{
    const TFileIdentity identity = item.Identity();
    const TGroupItems* group = item.GroupState->Group;
    if (!identity.IsHardLink() || group == nullptr)
        return false;
    for (const TScanItem* other : group->Items()) {
        if (other != &item && other->GroupState->bInGridTotals && other->Identity().Inode == identity.Inode &&
            other->Identity().Device == identity.Device)
            return true;
    }
    return false;
}

} // namespace

void TScanGridModel::CountItem(TScanItem& item)
{
    // A similar-media group grows on the main thread while the batch that
    // made it waits to be taken in: its later files then come with the group
    // and again in their own batch.
    TGroupItemState& state = *item.GroupState;
    if (state.bInGridTotals)
        return;
    state.bInGridTotals = true;
    ++m_itemCount;
    // Hard links of one file are one file on disk: its bytes count once
    // however many of its names the group shows.
    if (!IsFurtherName(item))
        m_totalVolume += item.Size;
}


void TScanGridModel::AddGroups(const TGroupsUpdate& batch)
{
    if (m_groups->empty() && m_host.IsShowHintChecked())
        m_host.ScheduleFirstResultsTip();
    const int32_t rowsBefore = int32_t(m_groups->size());
    int32_t largest = 0;
    for (TGroupItems* group : batch.NewGroups) {
        if (group == nullptr || group->bInGrid || !PassesSearchMode(*group))
            continue;
        AcceptGroup(group, largest);
    }
    if (m_nextGroupId != 0)
        m_host.StopSearchingAnimation();
    for (TScanItem* item : batch.GroupedItems) {
        TGroupItems* group = item && item->GroupState ? item->GroupState->Group : nullptr;
        if (group == nullptr)
            continue;
        if (group->bInGrid) {
            CountItem(*item);
        } else if (PassesSearchMode(*group)) {
            AcceptGroup(group, largest);
        } else {
            // Not a result yet: nothing of it is counted, its master included.
            continue;
        }
        m_masterVolume += uint64_t(SortItems(*group, m_host.DuplicatesOrder()));
        largest = std::max(largest, group->Count());
    }
    if (m_colCount < largest + kFixedCols) {
        m_colCount = largest + kFixedCols;
        const size_t before = m_colWidths.size();
        m_colWidths.resize(size_t(m_colCount), 0);
        for (size_t col = before; col < m_colWidths.size(); ++col)
            SetColumnWidth(int32_t(col), false);
    }
    m_rowCount = std::max(int32_t(m_groups->size()) + kFixedRows, 2);
    m_rowHeights.resize(size_t(m_rowCount), GroupRowHeight(m_sizeIndex, batch.MediaKind));
    for (int32_t row = rowsBefore + kFixedRows; row < m_rowCount; ++row)
        m_rowHeights[size_t(row)] = GroupRowHeight(m_sizeIndex, batch.MediaKind);
}

void TScanGridModel::InsertGroups(const std::vector<TGroupItems*>& list)
{
    for (TGroupItems* group : list) {
        if (group == nullptr || group->bInGrid)
            continue;
        GiveNumber(group);
        group->bInGrid = true;
        m_groups->insert(m_groups->begin(), group);
    }
    LayoutRowsCols();
    ApplyRowHeights();
}

TGroupItems* TScanGridModel::GetRowGroup(int32_t row) const
{
    if (row < kFixedRows || row - kFixedRows >= int32_t(m_groups->size()))
        return nullptr;
    return (*m_groups)[size_t(row - kFixedRows)];
}

TScanItem* TScanGridModel::GetCellItem(int32_t col, int32_t row) const
{
    if (col < kFixedCols)
        return nullptr;
    const TGroupItems* group = GetRowGroup(row);
    return group ? group->GetVisibleItem(col - kFixedCols) : nullptr;
}

int32_t TScanGridModel::RowOf(const TGroupItems* group) const
{
    const auto it = std::find(m_groups->begin(), m_groups->end(), group);
    return it == m_groups->end() ? -1 : int32_t(it - m_groups->begin()) + kFixedRows;
}

QHash<const TGroupItems*, int32_t> TScanGridModel::ShownGroupRows() const
{
    QHash<const TGroupItems*, int32_t> rows;
    rows.reserve(qsizetype(m_groups->size()));
    int32_t row = kFixedRows;
    for (const TGroupItems* group : *m_groups)
        rows.insert(group, row++);
    return rows;
}

TCell TScanGridModel::GetItemCell(const TScanItem* item) const
{
    if (item == nullptr || !item->GroupState || IsItemHidden(*item->GroupState))
        return {};
    const TGroupItems* group = item->GroupState->Group;
    const int32_t row = RowOf(group);
    if (row < 0)
        return {};
    int32_t col = kFixedCols;
    for (const TScanItem* other : group->Items()) {
        if (other == item)
            return {col, row};
        if (!IsItemHidden(*other->GroupState))
            ++col;
    }
    return {};
}

int32_t TScanGridModel::GetGroupRowCount() const
{
    if (m_rowCount > 2)
        return m_rowCount - kFixedRows;
    return m_groups->empty() ? 0 : 1;
}

void TScanGridModel::LayoutRowsCols()
{
    int32_t largest = 0;
    for (const TGroupItems* group : *m_groups)
        largest = std::max(largest, group->CountVisible());
    m_rowCount = std::max(int32_t(m_groups->size()) + kFixedRows, 2);
    m_colCount = std::max(largest + kFixedCols, 2);
    const size_t colsBefore = m_colWidths.size();
    m_colWidths.resize(size_t(m_colCount), 0);
    for (size_t col = colsBefore; col < m_colWidths.size(); ++col)
        SetColumnWidth(int32_t(col), false);
    m_rowHeights.resize(size_t(m_rowCount), GroupRowHeight(m_sizeIndex, m_host.IdenticalContent() ? 0 : 1));
}

void TScanGridModel::SetCellsSize(int32_t step)
{
    step = std::clamp(step, 0, kCellSizeSteps - 1);
    if (step == m_sizeIndex)
        return;
    m_sizeIndex = step;
    if (!IsGroupColumnCollapsed())
        SetColumnWidth(0, false);
    for (int32_t col = kFixedCols; col < m_colCount; ++col)
        SetColumnWidth(col, false);
    m_rowHeights[0] = HeaderRowHeight(step, m_host.DpiScale());
    ApplyRowHeights();
}

int32_t TScanGridModel::ColWidth(int32_t col) const
{
    return col >= 0 && col < int32_t(m_colWidths.size()) ? m_colWidths[size_t(col)] : 0;
}

int32_t TScanGridModel::RowHeight(int32_t row) const
{
    return row >= 0 && row < int32_t(m_rowHeights.size()) ? m_rowHeights[size_t(row)] : 0;
}

void TScanGridModel::SetColWidth(int32_t col, int32_t width)
{
    if (col >= 0 && col < int32_t(m_colWidths.size()))
        m_colWidths[size_t(col)] = std::max(width, 0);
}

void TScanGridModel::SetColumnWidth(int32_t col, bool onlyGrow)
{
    if (col < 0 || col >= int32_t(m_colWidths.size()))
        return;
    const bool identical = m_host.IdenticalContent();
    const float scale = m_host.DpiScale();
    const int32_t width = col == 0 ? GroupColumnWidth(m_sizeIndex, identical, scale)
                                   : DataColumnWidth(m_sizeIndex, identical, scale);
    if (onlyGrow && m_colWidths[size_t(col)] >= width)
        return;
    m_colWidths[size_t(col)] = width;
}

void TScanGridModel::ApplyRowHeights()
{
    for (int32_t row = kFixedRows; row < m_rowCount; ++row) {
        if (const TGroupItems* group = GetRowGroup(row))
            m_rowHeights[size_t(row)] = GroupRowHeight(m_sizeIndex, KindOf(*group, 0));
    }
}

void TScanGridModel::CollapseGroupColumn(bool collapse)
{
    if (collapse)
        m_colWidths[0] = kCollapsedGroupColumn;
    else
        SetColumnWidth(0, false);
}

std::vector<int32_t> TScanGridModel::DataColumnWidths() const
{
    return std::vector<int32_t>(m_colWidths.begin() + kFixedCols, m_colWidths.end());
}

int32_t TScanGridModel::SnapUserColumn(const std::vector<int32_t>& savedWidths, bool ctrl)
{
    if (m_colCount < 2 || int32_t(savedWidths.size()) != m_colCount - kFixedCols)
        return -1;
    for (int32_t col = kFixedCols; col < m_colCount; ++col) {
        if (m_colWidths[size_t(col)] == savedWidths[size_t(col - kFixedCols)])
            continue;
        SetColumnWidth(col, true);
        return ctrl ? col : -1;
    }
    return -1;
}

void TScanGridModel::EqualizeColumns(int32_t col)
{
    if (col < kFixedCols || col >= m_colCount)
        return;
    const int32_t width = m_colWidths[size_t(col)];
    std::fill(m_colWidths.begin() + kFixedCols, m_colWidths.end(), width);
}

void TScanGridModel::GrowRowHeight(int32_t row, int32_t height)
{
    if (row >= 0 && row < int32_t(m_rowHeights.size()))
        m_rowHeights[size_t(row)] = std::max(m_rowHeights[size_t(row)], height);
}

void TScanGridModel::MoveGroupsToHidden(const std::function<bool(const TGroupItems&)>& test, bool setFlag)
{
    std::vector<TGroupItems*> kept;
    kept.reserve(m_groups->size());
    for (TGroupItems* group : *m_groups) {
        if (test(*group)) {
            if (setFlag)
                group->bHidden = true;
            m_hidden->push_back(group);
        } else {
            kept.push_back(group);
        }
    }
    m_groups->swap(kept);
}

void TScanGridModel::BringBack(TGroupItems* group)
{
    group->bHidden = false;
    GiveNumber(group);
    m_groups->insert(m_groups->begin(), group);
    m_masterVolume += uint64_t(SortItems(*group, m_host.DuplicatesOrder()));
}

bool TScanGridModel::BringBackHidden(const std::function<bool(const TGroupItems&)>& test)
{
    bool any = false;
    std::vector<TGroupItems*> still;
    for (TGroupItems* group : *m_hidden) {
        if (test(*group)) {
            BringBack(group);
            any = true;
        } else {
            still.push_back(group);
        }
    }
    m_hidden->swap(still);
    return any;
}

void TScanGridModel::AfterShowing()
{
    LayoutRowsCols();
    ApplyRowHeights();
    for (int32_t col = kFixedCols; col < m_colCount; ++col)
        SetColumnWidth(col, false);
    SortShownGroups();
}

bool TScanGridModel::ShowHideGroupsByKind(int32_t kind, bool hide, bool duplicateFolders)
{
    if (RefuseWhenBusy())
        return false;
    UnselectAll();
    if (hide) {
        MoveGroupsToHidden([](const TGroupItems& group) { return PoolHides(group); }, false);
        LayoutRowsCols();
        return true;
    }
    const bool any = BringBackHidden([&](const TGroupItems& group) {
        const int8_t poolKind = KindOf(group, 0);
        const bool candidate = kind == 0 ? poolKind == 0 && (group.GroupType == kGroupFolders) == duplicateFolders
                                         : poolKind == kind;
        return candidate && !group.IsHidden();
    });
    if (any)
        AfterShowing();
    else
        LayoutRowsCols();
    return true;
}

bool TScanGridModel::HideEmptiedGroups(bool hide)
{
    if (RefuseWhenBusy())
        return false;
    if (hide) {
        MoveGroupsToHidden([](const TGroupItems& group) { return group.AreAllItemsHidden(); }, true);
        LayoutRowsCols();
        return true;
    }
    // A group its pool's button hides stays hidden whatever its files say.
    const bool any = BringBackHidden(
        [](const TGroupItems& group) { return !group.AreAllItemsHidden() && !PoolHides(group); });
    if (any)
        AfterShowing();
    return true;
}

bool TScanGridModel::HideGroupsWithSelection()
{
    if (RefuseWhenBusy())
        return false;
    MoveGroupsToHidden([](const TGroupItems& group) { return group.CountSelected(false) != 0; }, true);
    UnselectAll();
    LayoutRowsCols();
    return true;
}

bool TScanGridModel::HideSelectedDuplicates(bool autoHideEmptyGroups)
{
    if (RefuseWhenBusy())
        return false;
    for (TGroupItems* group : *m_groups)
        group->HideSelected();
    if (autoHideEmptyGroups)
        MoveGroupsToHidden([](const TGroupItems& group) { return group.AreAllItemsHidden(); }, true);
    UnselectAll();
    LayoutRowsCols();
    return true;
}

bool TScanGridModel::ShowHiddenDuplicates()
{
    if (RefuseWhenBusy())
        return false;
    bool any = BringBackHidden([](const TGroupItems& group) { return group.bHidden; });
    for (TGroupItems* group : *m_groups) {
        if (group->UnhideAll() != 0) {
            m_masterVolume += uint64_t(SortItems(*group, m_host.DuplicatesOrder()));
            any = true;
        }
    }
    if (any)
        AfterShowing();
    return true;
}

bool TScanGridModel::SetUniqueView(bool on)
{
    if (RefuseWhenBusy())
        return false;
    if (on == IsUniqueView())
        return true;
    // The selection belongs to the files on show; a command must never act
    // on files of the other view.
    UnselectAll();
    if (on && !m_singleBuilt) {
        m_singleBuilt = true;
        for (TScanGridHost::TUngrouped& pool : m_host.CollectUngrouped()) {
            if (pool.Items.empty())
                continue;
            auto group = std::make_unique<TGroupItems>(pool.Pool, nullptr, nullptr, kGroupUngrouped);
            for (TScanItem* item : pool.Items)
                group->AddItem(item);
            m_singleGroups.push_back(group.get());
            m_singleOwned.push_back(std::move(group));
        }
    }
    m_groups = on ? &m_singleGroups : &m_allGroups;
    m_hidden = on ? &m_singleHidden : &m_allHidden;
    LayoutRowsCols();
    ApplyRowHeights();
    return true;
}

bool TScanGridModel::Refresh(const TRefreshProbe& probe)
{
    if (RefuseWhenBusy())
        return false;
    const TRefreshChecks checks = RefreshDisplayChecks();
    ForEachVisible([&](TGroupItems&, TScanItem* item, int32_t) {
        TGroupItemState& state = *item->GroupState;
        if (state.State < 2
            && ((checks.bMarkMissing && probe.Exists && !probe.Exists(*item))
                || (checks.bMarkChanged && probe.Unchanged && !probe.Unchanged(*item)))) {
            // A file no longer in place is never selected.
            UnselectItem(item);
            state.State = kItemDeleted;
        }
        state.ThumbStatus = item->Card && item->Card->eCodecThumb == kNoThumbnailCodec ? kThumbFailed : kThumbNone;
        state.ThumbAttempts = 0;
        state.ThumbRetryTick = 0;
        state.Thumbnail.reset();
    });
    return true;
}

void TScanGridModel::ResetFailedMarks(bool forget)
{
    for (TGroupItems* group : *m_groups) {
        for (TScanItem* item : group->Items()) {
            ClearFaultMark(*item->GroupState);
            if (forget)
                item->GroupState->bFailedInJob = false;
        }
    }
}

void TScanGridModel::ResetEveryFailedMark()
{
    for (const std::vector<TGroupItems*>* list : {&m_allGroups, &m_allHidden, &m_singleGroups, &m_singleHidden})
        for (TGroupItems* group : *list)
            for (TScanItem* item : group->Items())
                ClearFaultMark(*item->GroupState);
}

int32_t TScanGridModel::ReplaceDeletedMasters(TGroupItems* group, bool compareContent, int32_t rememberedAnswer,
                                              const std::function<bool(int32_t)>& askYes)
{
    if (!compareContent || rememberedAnswer == 1)
        return 0;
    auto replace = [this](TGroupItems& one) {
        const uint64_t before = one.Items().front()->Size;
        if (!one.ReplaceDeletedMaster())
            return 0;
        m_masterVolume += one.Items().front()->Size - before;
        return 1;
    };
    if (group != nullptr)
        return group->IsMasterDeleted() && askYes(11362) ? replace(*group) : 0;
    const bool any = std::any_of(m_groups->begin(), m_groups->end(),
                                 [](const TGroupItems* one) { return one->IsMasterDeleted(); });
    if (!any || !askYes(11364))
        return 0;
    int32_t changed = 0;
    for (TGroupItems* one : *m_groups)
        changed += replace(*one);
    return changed;
}

TResultsStats TScanGridModel::GetResultsStats() const
{
    TResultsStats stats;
    for (const TGroupItems* group : *m_groups) {
        const TGroupStats one = group->GetStats();
        ++stats.NumGroups;
        stats.NumItems += one.NumVisible;
        stats.NumExisting += one.NumExisting;
        stats.NumSelected += one.NumSelected;
        stats.MaxItemsInGroup = std::max(stats.MaxItemsInGroup, one.NumVisible);
        stats.VolumeExisting += one.VolumeExisting;
        stats.VolumeDuplicates += one.VolumeDuplicates;
    }
    return stats;
}

void TScanGridModel::ForEachVisible(const std::function<void(TGroupItems&, TScanItem*, int32_t)>& fn) const
{
    for (TGroupItems* group : *m_groups) {
        int32_t visible = 0;
        for (TScanItem* item : group->Items()) {
            if (!IsItemHidden(*item->GroupState))
                fn(*group, item, visible++);
        }
    }
}
