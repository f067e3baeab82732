/*
 * Stands in for the scan results grid behind the TScanGridView interface, so the scan pages and
 * the main window can run without a real grid. TScanGridStandInMaker builds one for each MakeGrid
 * call and hands out its area widget, its popup menu and the object itself in a TScanGridParts.
 * TakeBatch is the only path that changes the counts: each batch adds one to the batch count and
 * folds its new groups and grouped items into the totals read back by GroupsAdded, FilesInGroups,
 * VolumeOfGroups and VolumeOfMasters. The refresh calls change no state and only append their
 * names to Calls.
 */
#pragma once

// A results grid for the tests of the scan pages and the main window: a
// plain area that takes the batches in, keeps the totals the counters show
// and notes the refresh calls.

#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanItem.h"
#include "ui/scantab/ScanViewGrid.h"

#include <QFrame>
#include <QMenu>

class TScanGridStandIn : public TScanGridView {
public:
    TScanGridStandIn(QWidget* parent, QSize defaultCell);
    ~TScanGridStandIn() override;

    bool IsJobRunning() const override { return false; }
    bool HasGroups() const override { return m_groups > 0; }
    void StartWaitTimer() override {}
    void StopWaitTimer() override {}
    void SelectionChanged(bool) override {}
    void ShowHideGroupsByKind(int32_t, bool, bool) override {}
    void HideEmptiedGroups(bool) override {}
    void ShowSelectItemsForm() override {}
    void HideSelectItemsForm() override {}
    void TakeBatch(const TGroupsUpdate& batch) override;
    // Every group taken in, in arrival order.
    const std::vector<TGroupItems*>* ShownGroups() const override { return &m_shown; }
    // The refresh calls are only noted in Calls, with the interval given.
    void ShowItemProperties(const TScanItem*) override { Calls.append(QStringLiteral("ShowItemProperties")); }
    void UpdateMenuCaptions() override { Calls.append(QStringLiteral("UpdateMenuCaptions")); }
    void ApplyThemeColor() override { Calls.append(QStringLiteral("ApplyThemeColor")); }
    void SetSearchingTimerInterval(int32_t ms) override
    {
        Calls.append(QStringLiteral("SetSearchingTimerInterval %1").arg(ms));
    }
    uint32_t GroupsAdded() const override { return m_groups; }
    uint32_t FilesInGroups() const override { return m_files; }
    uint64_t VolumeOfGroups() const override { return m_volume; }
    uint64_t VolumeOfMasters() const override { return m_masters; }
    // This is the handle of a message target whose receiver ignores every message, so anything
    // posted to the grid is dropped.
    platform::WindowHandle Handle() const override { return m_target.handle(); }

    QWidget* Widget() const { return m_area; }
    QMenu* Popup() const { return m_popup; }
    // Batches taken in.
    int32_t Batches() const { return m_batches; }
    QStringList Calls;

private:
    // QPointer turns null if a parent deletes the area or the menu first, so the destructor's
    // delete then does nothing.
    QPointer<QWidget> m_area;
    QPointer<QMenu> m_popup;
    platform::MessageTarget m_target;
    uint32_t m_groups = 0;
    uint32_t m_files = 0;
    uint64_t m_volume = 0;
    uint64_t m_masters = 0;
    int32_t m_batches = 0;
    std::vector<TGroupItems*> m_shown;
};

class TScanGridStandInMaker : public TScanGridMaker {
public:
    TScanGridParts MakeGrid(TScan& scan, QWidget* parent, QSize defaultCell) override;
};

inline TScanGridStandIn::TScanGridStandIn(QWidget* parent, QSize defaultCell)
    : m_target([](uint32_t, uintptr_t, intptr_t, std::unique_ptr<platform::MessagePayload>) {})
{
    auto* area = new QFrame(parent);
    area->setObjectName(QStringLiteral("dgScan"));
    area->setFrameShape(QFrame::StyledPanel);
    // The requested cell size is kept only as properties on the area, where tests can read it
    // back.
    area->setProperty("DefaultColWidth", defaultCell.width());
    area->setProperty("DefaultRowHeight", defaultCell.height());
    m_area = area;
    // Owned by the area, so that it goes with the page.
    m_popup = new QMenu(area);
    m_popup->setObjectName(QStringLiteral("pmScanGrid"));
}

inline TScanGridStandIn::~TScanGridStandIn()
{
    // Deleting the area also deletes the popup, which is its child.
    delete m_area.data();
}

inline void TScanGridStandIn::TakeBatch(const TGroupsUpdate& batch)
{
    ++m_batches;
    for (TGroupItems* group : batch.NewGroups) {
        ++m_groups;
        m_shown.push_back(group);
        const std::vector<TScanItem*>& items = group->Items();
        m_files += uint32_t(items.size());
        for (const TScanItem* item : items)
            m_volume += item->Size;
        // The first item of a group counts as its master. For example, a new group with items
        // sized 10 and 4 adds 2 files, adds 14 to the volume and adds 10 to the masters volume.
        if (!items.empty())
            m_masters += items.front()->Size;
    }
    // Items that join groups taken in earlier raise only the file count and the volume, never the
    // group or master totals.
    for (const TScanItem* item : batch.GroupedItems) {
        ++m_files;
        m_volume += item->Size;
    }
}

inline TScanGridParts TScanGridStandInMaker::MakeGrid(TScan&, QWidget* parent, QSize defaultCell)
{
    auto grid = std::make_unique<TScanGridStandIn>(parent, defaultCell);
    TScanGridParts parts;
    // Widget and Popup are read before grid is moved into Grid, because grid is null after the
    // move.
    parts.Widget = grid->Widget();
    parts.Popup = grid->Popup();
    parts.Grid = std::move(grid);
    return parts;
}
