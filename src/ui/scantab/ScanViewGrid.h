#pragma once

#include "engine/ScanViews.h"
#include "platform/Messages.h"

#include <QMenu>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include <memory>
#include <vector>

class QMenu;
class QWidget;
class TScanResultsGrid;
struct TScanCriteria;

// The default cell of a new page's grid: 180 x 120 for identical files
// compared by content, whose cells show no thumbnail, else 174 x 187.
QSize DefaultCellSize(const TScanCriteria& criteria);

// What the maker of a scan's results grid hands back: the grid, its widget
// (named "dgScan", a child of the page's right panel, which frees it) and
// its popup menu, which the page lists with its own. Results is the grid's
// side the end of the scan uses, owned with Grid; none for a stand-in.
struct TScanGridParts {
    std::unique_ptr<TScanGridView> Grid;
    QWidget* Widget = nullptr;
    QMenu* Popup = nullptr;
    TScanResultsGrid* Results = nullptr;
};

class TScanGridMaker {
public:
    virtual ~TScanGridMaker() = default;
    virtual TScanGridParts MakeGrid(TScan& scan, QWidget* parent, QSize defaultCell) = 0;
};

// Until the results grid exists: a plain area that takes the batches in and
// keeps the totals the counters show.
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
    platform::WindowHandle Handle() const override { return m_target.handle(); }

    QWidget* Widget() const { return m_area; }
    QMenu* Popup() const { return m_popup; }
    // Batches taken in.
    int32_t Batches() const { return m_batches; }
    QStringList Calls;

private:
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
