/*
 * Builds the results grid of a scan, with all its helpers, and exposes it to the scan through its
 * view and automation interfaces. TScanGridOfScan answers the model's questions from the scan and
 * from option widgets found on the main window. TScanGridOwner creates the draw grid, its popup
 * menu and the command, gather, content-pass and menu objects in dependency order, then gives the
 * actions object to the grid. Every call through the owner checks the grid pointer first, because
 * the page may free the widget before the owner is gone. MakeGrid hands the owner out together
 * with plain pointers into it.
 */
#include "ui/results/ScanGridMaker.h"

#include "engine/Scan.h"
#include "engine/ScanEnd.h"
#include "engine/ScanEndAutomation.h"
#include "foundation/widgets/LibGenWidgets.h"
#include "model/ScanGroupItemsOrder.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupDevice.h"
#include "model/ScanItem.h"
#include "settings/Lang.h"
#include "ui/look/MsgDlg.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridActions.h"
#include "ui/results/ScanGridCommandSite.h"
#include "ui/results/ScanGridContentPass.h"
#include "ui/results/ScanGridDesktop.h"
#include "ui/results/ScanGridExportRun.h"
#include "ui/results/ScanGridGather.h"
#include "ui/results/ScanGridMenu.h"
#include "ui/results/ScanGridMenuSite.h"
#include "ui/results/ScanGridOrder.h"
#include "ui/results/ScanGridSizes.h"
#include "ui/scantab/ScanViewPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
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
    // ItemOrder is read with an atomic load; its sign gives the direction, as OrderFiles shows.
    int32_t DuplicatesOrder() const override { return m_scan.ItemOrder.load(); }
    // True only in identical mode with content comparison on.
    bool IdenticalContent() const override
    {
        const TScanCriteria& criteria = m_scan.Criteria();
        return criteria.Mode == smIdentical && criteria.bCompareContent;
    }
    bool CompareContent() const override { return m_scan.Criteria().bCompareContent; }
    // Returns 2 outside identical mode. In identical mode it returns 0 when content is compared, 1
    // when CritFileExt is 0, and 2 otherwise.
    int32_t GroupPictureKind() const override
    {
        const TScanCriteria& criteria = m_scan.Criteria();
        if (criteria.Mode != smIdentical)
            return 2;
        return criteria.bCompareContent ? 0 : criteria.CritFileExt == 0 ? 1 : 2;
    }
    // Divides the screen's logical DPI by 96, so a 144-DPI screen gives 1.5. A parent that is
    // gone, or one that has no screen, gives 1.
    float DpiScale() const override
    {
        const QScreen* screen = m_parent ? m_parent->screen() : nullptr;
        return screen ? float(screen->logicalDotsPerInch() / 96.0) : 1.0f;
    }
    int32_t ScanStatus() const override { return m_scan.ScanStatus.load(); }
    bool IsWaitPanelShown() const override
    {
        // The wait panel counts as shown only when the page is a TScanPage, its pJobRunning widget
        // exists, and that widget is not hidden.
        const auto* page = dynamic_cast<const TScanPage*>(m_scan.Page.get());
        return page != nullptr && page->pJobRunning != nullptr && !page->pJobRunning->isHidden();
    }
    bool IsShowHintChecked() const override { return m_scan.MainWindow().IsShowHintChecked(); }
    // The option box lives on the main window that holds the page; the
    // hint stays off where there is none.
    bool IsCellHintChecked() const override
    {
        // The box is looked up once and kept in the QPointer; if the box is destroyed the pointer
        // becomes null, and the next call searches again.
        if (m_cellHintBox.isNull() && m_parent) {
            m_cellHintBox = m_parent->window()->findChild<QAbstractButton*>(QStringLiteral("cbShowCellHint"));
        }
        return m_cellHintBox && m_cellHintBox->isChecked();
    }
    void ScheduleFirstResultsTip() override
    {
        // Posts WM_ShowTip with a first argument of 1 to the main window, delayed by 2000 ms.
        platform::postMessageDelayed(m_scan.MainWindow().Handle(), WM_ShowTip, 1, 0, 2000);
    }
    void StopSearchingAnimation() override {}
    void ShowBusyWarning() override
    {
        // Joins the two message texts with a blank line between them and shows the result as a
        // warning.
        ShowMsgDlg(GetMessageText(11498) + QStringLiteral("\r\n\r\n") + GetMessageText(11499), kMsgDlgWarning);
    }
    bool IsShowExifChecked() const override
    {
        // Unlike the cell-hint box, this box is searched for on every call and is not cached.
        const auto* box = m_parent ? m_parent->window()->findChild<QAbstractButton*>(QStringLiteral("cbShowExif"))
                                   : nullptr;
        return box && box->isChecked();
    }
    int32_t DateFormatIndex() const override
    {
        const auto* list = m_parent ? m_parent->window()->findChild<QComboBox*>(QStringLiteral("cbDateFormat")) : nullptr;
        // Without a parent or without the combo box, the first date format (index 0) is used.
        return list ? list->currentIndex() : 0;
    }
    void HideMetadataGrid() override
    {
        if (m_scan.Page)
            m_scan.Page->HideMetadataGrid();
    }
    TScanPageView* Page() const override { return m_scan.Page.get(); }
    TScan& Scan() const { return m_scan; }
    // Each pool's unique files, then in a group of their own the files it
    // found but could not compare, so that no file found is missing here.
    std::vector<TUngrouped> CollectUngrouped() const override
    {
        // The uncompared list is built once, outside the loop, then split among the pools by each
        // file's device pool.
        const std::vector<TScanItem*> uncompared = m_scan.SkippedItems.Uncompared();
        std::vector<TUngrouped> list;
        for (const auto& pool : m_scan.Pools) {
            TUngrouped entry;
            entry.Pool = pool.get();
            pool->CollectItems(entry.Items, true);
            list.push_back(std::move(entry));
            TUngrouped refused;
            refused.Pool = pool.get();
            for (TScanItem* item : uncompared)
                if (const auto* device = dynamic_cast<const TGroupPoolDevice*>(item->Device);
                    device != nullptr && device->Pool == pool.get())
                    refused.Items.push_back(item);
            // The second entry is added even when it is empty, so each pool contributes two
            // entries, in the same order as the pools.
            list.push_back(std::move(refused));
        }
        return list;
    }

private:
    // A reference: the scan must outlive this host.
    TScan& m_scan;
    // Becomes null once the parent widget is destroyed; the lookups above then use their
    // fallbacks.
    QPointer<QWidget> m_parent;
    // mutable so that the const IsCellHintChecked can fill the cache.
    mutable QPointer<QAbstractButton> m_cellHintBox;
};

// The scan's view of its grid: the grid widget belongs to the page, which
// may free it first; the host it reads lives here, past the widget.
class TScanGridOwner : public TScanGridView, public TScanResultsGrid {
public:
    // Each helper takes references to the ones made before it, so the order of these lines
    // matters: the site needs the grid, the commands need the site, the item commands need the
    // desktop, and the menu site needs the item commands. m_host is built in the initializer list
    // before the grid that reads it.
    TScanGridOwner(TScan& scan, QWidget* parent)
        : m_host(scan, parent)
    {
        // The page's track bar is not built yet: the grid starts at the
        // step of a new page's bar and takes the bar's own once it exists.
        m_grid = new TScanDrawGrid(parent, m_host, 2);
        // The popup is a child of the grid, so Qt deletes it along with the grid.
        m_popup = new QMenu(m_grid);
        m_popup->setObjectName(QStringLiteral("pmScanGrid"));
        m_site = std::make_unique<TScanGridCommandSite>(scan, *m_grid);
        m_commands = std::make_unique<TGridFileCommands>(m_grid->Model(), *m_site);
        m_desktop = std::make_unique<TScanGridDesktop>(scan, m_grid);
        m_itemCommands = std::make_unique<TGridItemCommands>(m_grid->Model(), *m_site, *m_desktop);
        m_gather = std::make_unique<TScanGridGather>(m_grid->Model(), *m_site);
        // The callback captures this and checks m_actions, which stays null until the actions
        // exist a few lines below and is reset to null in the destructor.
        m_contentPass = std::make_unique<TScanGridContentPass>(m_grid->Model(), [this](bool finished) {
            if (m_actions)
                m_actions->ContentPassEnded(finished);
        });
        m_contentPass->SetPanel(m_site.get());
        // A new scan orders its groups by media type, descending.
        m_grid->Model().SetGroupsOrder(-goMediaType);
        m_menuSite = std::make_unique<TScanGridMenuSite>(scan, *m_grid, *m_site, m_itemCommands.get());
        auto* menu = new TScanGridMenu(m_popup);
        // The actions object is owned by the grid through SetInput; m_actions keeps only a plain
        // pointer to it.
        auto actions = std::make_unique<TScanGridActions>(*m_grid, *menu, *m_menuSite, *m_commands, m_itemCommands.get(),
                                                          *m_gather, *m_contentPass);
        m_actions = actions.get();
        m_grid->SetInput(std::move(actions));
    }
    // m_actions is cleared before the grid that owns the actions is deleted. If the page has
    // already freed the grid, m_grid is null and the delete does nothing. The members are then
    // destroyed after the body, and m_host is destroyed last.
    ~TScanGridOwner() override
    {
        // The pass's worker and a file job read the grid's groups: they stop
        // first.
        m_contentPass.reset();
        m_site->EndJob();
        m_actions = nullptr;
        delete m_grid.data();
    }

    TScanDrawGrid* Grid() const { return m_grid; }
    QMenu* Popup() const { return m_popup; }
    // The commands the popup menu and the keys run.
    TGridFileCommands& FileCommands() { return *m_commands; }
    TGridItemCommands& ItemCommands() { return *m_itemCommands; }

    // Every forwarder below checks the QPointer, so after the page frees the widget they do
    // nothing or return null, an empty image or zero.
    bool IsJobRunning() const override { return m_grid && m_grid->IsJobRunning(); }
    void StopTasks() override
    {
        if (m_contentPass)
            m_contentPass->Cancel();
        m_site->StopTasks();
    }
    bool HasGroups() const override { return m_grid && m_grid->HasGroups(); }
    // Call routes through the TScanGridView interface and does nothing once the grid is gone.
    void StartWaitTimer() override { Call(&TScanGridView::StartWaitTimer); }
    void StopWaitTimer() override { Call(&TScanGridView::StopWaitTimer); }
    void SelectionChanged(bool noProperties) override { Call(&TScanGridView::SelectionChanged, noProperties); }
    void ShowItemProperties(const TScanItem* item) override { Call(&TScanGridView::ShowItemProperties, item); }
    void ShowHideGroupsByKind(int32_t kind, bool hide, bool duplicateFolders) override
    {
        Call(&TScanGridView::ShowHideGroupsByKind, kind, hide, duplicateFolders);
    }
    void HideEmptiedGroups(bool hide) override { Call(&TScanGridView::HideEmptiedGroups, hide); }
    void ShowSelectItemsForm() override { Call(&TScanGridView::ShowSelectItemsForm); }
    void HideSelectItemsForm() override { Call(&TScanGridView::HideSelectItemsForm); }
    void SetCellsSize(int32_t step) override { Call(&TScanGridView::SetCellsSize, step); }
    void TakeBatch(const TGroupsUpdate& batch) override { Call(&TScanGridView::TakeBatch, batch); }
    const std::vector<TGroupItems*>* ShownGroups() const override { return m_grid ? m_grid->ShownGroups() : nullptr; }
    QImage ItemIcon(const TScanItem& item, int32_t sizeKind) const override
    {
        return m_grid ? m_grid->ItemIcon(item, sizeKind) : QImage();
    }
    void UpdateMenuCaptions() override { Call(&TScanGridView::UpdateMenuCaptions); }
    void ApplyThemeColor() override { Call(&TScanGridView::ApplyThemeColor); }
    void SetSearchingTimerInterval(int32_t ms) override { Call(&TScanGridView::SetSearchingTimerInterval, ms); }
    uint32_t GroupsAdded() const override { return m_grid ? m_grid->GroupsAdded() : 0; }
    uint32_t FilesInGroups() const override { return m_grid ? m_grid->FilesInGroups() : 0; }
    uint64_t VolumeOfGroups() const override { return m_grid ? m_grid->VolumeOfGroups() : 0; }
    uint64_t VolumeOfMasters() const override { return m_grid ? m_grid->VolumeOfMasters() : 0; }
    platform::WindowHandle Handle() const override { return m_grid ? m_grid->Handle() : platform::WindowHandle(); }

    // TScanResultsGrid.
    int64_t GroupCounter() const override { return m_grid ? m_grid->Model().NextGroupId() : 0; }
    // Each of these three calls computes the results statistics again through Stats.
    int64_t ShownGroupCount() const override { return Stats().NumGroups; }
    int64_t ShownFileCount() const override { return Stats().NumItems; }
    uint64_t ShownVolume() const override { return Stats().VolumeExisting; }
    void OrderByPathFilename(bool ascending) override { OrderFiles(ioPathFileName, ascending); }
    void OrderByFilename(bool ascending) override
    {
        OrderFiles(ioFileName, ascending);
        // Of the order methods here, only the file-name order also updates the checked popup item.
        if (m_actions)
            m_actions->CheckFilesOrderItem(ioFileName);
    }
    void OrderByFileDate(bool ascending) override { OrderFiles(ioFileDate, ascending); }
    void OrderByFileSize(bool ascending) override { OrderFiles(ioFileSize, ascending); }
    void OrderByFileExt(bool ascending) override { OrderFiles(ioFileExt, ascending); }
    void OrderByQuality(bool ascending) override { OrderFiles(ioQuality, ascending); }
    void OrderByDimension(bool ascending) override { OrderFiles(ioDimension, ascending); }
    void OrderByBitrate(bool ascending) override { OrderFiles(ioBitrate, ascending); }
    void OrderByRate(bool ascending) override { OrderFiles(ioRate, ascending); }
    void OrderByDuration(bool ascending) override { OrderFiles(ioDuration, ascending); }
    void SelectAll() override { Select(&TScanGridModel::SelectAll); }
    void UnselectAll() override { Select(&TScanGridModel::UnselectAll); }
    void SelectInFolder(const QString& folder, bool withSubFolders) override
    {
        Select(&TScanGridModel::SelectInFolder, folder, withSubFolders);
    }
    void SelectAllExceptMaster() override { Select(&TScanGridModel::SelectAllExceptMaster); }
    void InvertSelection() override { Select(&TScanGridModel::InvertSelection); }
    bool IsWholeGroupSelected() const override { return m_grid && m_grid->Model().IsWholeGroupSelected(); }
    // Each export returns an empty string on success, or a text that describes the failure.
    QString ExportCSV(const QString& path) override { return Export(TExportFormat::Csv, path); }
    QString ExportHTML(const QString& path) override { return Export(TExportFormat::Html, path); }
    QString ExportXML(const QString& path) override { return Export(TExportFormat::Xml, path); }
    QString ExportJSON(const QString& path) override { return Export(TExportFormat::Json, path); }
    // The automation's file commands run on the calling thread.
    void CopySelectedItems(const QString& folder) override
    {
        if (m_grid)
            m_commands->CopySelectedItems(folder, false, {});
    }
    void MoveSelectedItems(const QString& folder) override
    {
        if (m_grid)
            m_commands->MoveSelectedItems(folder, false, {}, false);
    }
    void DeleteSelectedItems(bool recycleBin, bool runInThread) override
    {
        if (m_grid)
            m_commands->DeleteSelectedItems(recycleBin, runInThread);
    }

private:
    // The files of every shown group by the scan's new code; the tab's
    // counters follow the masters.
    void OrderFiles(int32_t key, bool ascending)
    {
        if (!m_grid)
            return;
        // The direction is carried in the sign: a descending order by file size stores
        // -ioFileSize. The value is stored on the scan so that DuplicatesOrder reports it.
        const int32_t code = ascending ? key : -key;
        m_host.Scan().ItemOrder = code;
        // The model is reordered between RedrawLockOn and RedrawLockOff on the grid.
        RedrawLockOn(m_grid);
        m_grid->Model().ApplyDuplicatesOrder(code);
        RedrawLockOff(m_grid);
        // The page may be absent, in which case the counters are not refreshed.
        if (TScanPageView* page = m_host.Page())
            page->RefreshCounters();
    }

    // The automation's export: the missing data are read on the calling
    // thread first, as nobody is there to cancel them.
    QString Export(TExportFormat format, const QString& path)
    {
        // Returns a fixed text instead of an empty string, so the caller sees a failure.
        if (!m_grid)
            return QStringLiteral("the search has no results grid");
        const TScanCriteria& criteria = m_host.Scan().Criteria();
        // Only the data that the scan left to be read on demand are gathered, and the reading
        // happens before the groups are copied into the run.
        TGatherNeeds needs;
        needs.Metadata = criteria.bMetadataOnDemand;
        needs.Info = criteria.bInfoOnDemand;
        m_gather->RunNow(needs);
        TExportRun run;
        run.Format = format;
        run.Groups = m_grid->Model().Groups();
        run.Grid = m_grid;
        run.CmdLineScan = m_menuSite->IsCmdLineScan();
        run.Options = ScanExportOptions(m_host.Scan(), m_grid);
        const uint32_t code = RunExport(run, path);
        // A code of 0 gives an empty string, and any other code gives its failure text.
        return code == 0 ? QString() : ExportFailureText(code);
    }

    // Without a grid, a default-built statistics value is returned.
    TResultsStats Stats() const { return m_grid ? m_grid->Model().GetResultsStats() : TResultsStats(); }

    // A selection command of the model, then the page hears of the change.
    template <class... Params, class... Args>
    void Select(void (TScanGridModel::*method)(Params...), Args&&... args)
    {
        if (!m_grid)
            return;
        (m_grid->Model().*method)(std::forward<Args>(args)...);
        m_grid->SelectionChanged(false);
    }

    // The cast makes the member pointer of the TScanGridView base apply to the grid widget.
    template <class... Params, class... Args>
    void Call(void (TScanGridView::*method)(Params...), Args&&... args)
    {
        if (m_grid)
            (static_cast<TScanGridView*>(m_grid.data())->*method)(std::forward<Args>(args)...);
    }

    // Declared first, so it is built before the constructor body creates the grid that reads it,
    // and destroyed after every other member.
    TScanGridOfScan m_host;
    // A QPointer, so it becomes null when the page frees the widget before the owner.
    QPointer<TScanDrawGrid> m_grid;
    QPointer<QMenu> m_popup;
    std::unique_ptr<TScanGridCommandSite> m_site;
    std::unique_ptr<TGridFileCommands> m_commands;
    std::unique_ptr<TScanGridDesktop> m_desktop;
    std::unique_ptr<TGridItemCommands> m_itemCommands;
    std::unique_ptr<TScanGridGather> m_gather;
    std::unique_ptr<TScanGridContentPass> m_contentPass;
    std::unique_ptr<TScanGridMenuSite> m_menuSite;
    // Owned by the grid.
    TScanGridActions* m_actions = nullptr;
};

} // namespace

// The size argument is not used. Results must be taken with owner.get() before owner is moved into
// parts.Grid, which then owns it; Widget, Popup and Results are plain pointers into that owner.
TScanGridParts TScanGridResultsMaker::MakeGrid(TScan& scan, QWidget* parent, QSize)
{
    auto owner = std::make_unique<TScanGridOwner>(scan, parent);
    TScanGridParts parts;
    parts.Widget = owner->Grid();
    parts.Popup = owner->Popup();
    parts.Results = owner.get();
    parts.Grid = std::move(owner);
    return parts;
}
