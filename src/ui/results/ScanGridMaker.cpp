#include "ui/results/ScanGridMaker.h"

#include "engine/Scan.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "settings/Lang.h"
#include "ui/look/MsgDlg.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridSizes.h"

#include <QMenu>
#include <QPointer>
#include <QScreen>

namespace {

// What the grid's model asks of a real scan.
class TScanGridOfScan : public TScanGridHost {
public:
    TScanGridOfScan(TScan& scan, QWidget* parent)
        : m_scan(scan)
        , m_parent(parent)
    {
    }

    bool SearchFilesMode() const override { return m_scan.SearchFilesMode(); }
    int32_t DuplicatesOrder() const override { return m_scan.ItemOrder.load(); }
    bool IdenticalContent() const override
    {
        const TScanCriteria& criteria = m_scan.Criteria();
        return criteria.Mode == smIdentical && criteria.bCompareContent;
    }
    float DpiScale() const override
    {
        const QScreen* screen = m_parent ? m_parent->screen() : nullptr;
        return screen ? float(screen->logicalDotsPerInch() / 96.0) : 1.0f;
    }
    int32_t ScanStatus() const override { return m_scan.ScanStatus.load(); }
    // The grid's own long tasks show the wait panel; none exists yet.
    bool IsWaitPanelShown() const override { return false; }
    bool IsShowHintChecked() const override { return m_scan.MainWindow().IsShowHintChecked(); }
    // The option box is the main window's; until it reaches the scans the
    // hint stays off.
    bool IsCellHintChecked() const override { return false; }
    void ScheduleFirstResultsTip() override
    {
        platform::postMessageDelayed(m_scan.MainWindow().Handle(), WM_ShowTip, 1, 0, 2000);
    }
    void StopSearchingAnimation() override {}
    void ShowBusyWarning() override
    {
        ShowMsgDlg(GetLangText(11498) + QStringLiteral("\r\n\r\n") + GetLangText(11499), kMsgDlgWarning);
    }
    void HideMetadataGrid() override
    {
        if (m_scan.Page)
            m_scan.Page->HideMetadataGrid();
    }
    TScanPageView* Page() const override { return m_scan.Page.get(); }
    std::vector<TUngrouped> CollectUngrouped() const override
    {
        std::vector<TUngrouped> list;
        for (const auto& pool : m_scan.Pools) {
            TUngrouped entry;
            entry.Pool = pool.get();
            pool->CollectItems(entry.Items, true);
            list.push_back(std::move(entry));
        }
        return list;
    }

private:
    TScan& m_scan;
    QPointer<QWidget> m_parent;
};

// The scan's view of its grid: the grid widget belongs to the page, which
// may free it first; the host it reads lives here, past the widget.
class TScanGridOwner : public TScanGridView {
public:
    TScanGridOwner(TScan& scan, QWidget* parent)
        : m_host(scan, parent)
    {
        // The page's track bar is not built yet: the grid starts at the
        // step of a new page's bar.
        m_grid = new TScanDrawGrid(parent, m_host, 2);
        m_popup = new QMenu(m_grid);
        m_popup->setObjectName(QStringLiteral("pmScanGrid"));
    }
    ~TScanGridOwner() override { delete m_grid.data(); }

    TScanDrawGrid* Grid() const { return m_grid; }
    QMenu* Popup() const { return m_popup; }

    bool IsJobRunning() const override { return m_grid && m_grid->IsJobRunning(); }
    bool HasGroups() const override { return m_grid && m_grid->HasGroups(); }
    void StartWaitTimer() override { Call(&TScanGridView::StartWaitTimer); }
    void StopWaitTimer() override { Call(&TScanGridView::StopWaitTimer); }
    void SelectionChanged(bool noProperties) override { Call(&TScanGridView::SelectionChanged, noProperties); }
    void ShowHideGroupsByKind(int32_t kind, bool hide, bool duplicateFolders) override
    {
        Call(&TScanGridView::ShowHideGroupsByKind, kind, hide, duplicateFolders);
    }
    void HideEmptiedGroups(bool hide) override { Call(&TScanGridView::HideEmptiedGroups, hide); }
    void ShowSelectItemsForm() override {}
    void HideSelectItemsForm() override {}
    void TakeBatch(const TGroupsUpdate& batch) override { Call(&TScanGridView::TakeBatch, batch); }
    uint32_t GroupsAdded() const override { return m_grid ? m_grid->GroupsAdded() : 0; }
    uint32_t FilesInGroups() const override { return m_grid ? m_grid->FilesInGroups() : 0; }
    uint64_t VolumeOfGroups() const override { return m_grid ? m_grid->VolumeOfGroups() : 0; }
    uint64_t VolumeOfMasters() const override { return m_grid ? m_grid->VolumeOfMasters() : 0; }
    platform::WindowHandle Handle() const override { return m_grid ? m_grid->Handle() : platform::WindowHandle(); }

private:
    template <class... Params, class... Args>
    void Call(void (TScanGridView::*method)(Params...), Args&&... args)
    {
        if (m_grid)
            (static_cast<TScanGridView*>(m_grid.data())->*method)(std::forward<Args>(args)...);
    }

    TScanGridOfScan m_host;
    QPointer<TScanDrawGrid> m_grid;
    QPointer<QMenu> m_popup;
};

} // namespace

TScanGridParts TScanGridResultsMaker::MakeGrid(TScan& scan, QWidget* parent, QSize)
{
    auto owner = std::make_unique<TScanGridOwner>(scan, parent);
    TScanGridParts parts;
    parts.Widget = owner->Grid();
    parts.Popup = owner->Popup();
    parts.Grid = std::move(owner);
    return parts;
}
