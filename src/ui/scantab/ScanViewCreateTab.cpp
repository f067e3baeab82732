/*
 * Builds a scan's tab button, page and results grid from the scan's host widgets and the given
 * context. The parts are made under unique_ptr and handed to the scan only once the grid exists.
 * The later steps, which show progress, popups and texts, run in a try block that takes all four
 * parts away from the scan again before rethrowing.
 */
#include "ui/scantab/ScanViewCreateTab.h"

#include "engine/Scan.h"
#include "engine/ScanList.h"
#include "engine/ScanLog.h"
#include "ui/scantab/Scan2Tab.h"
#include "ui/scantab/ScanViewGrid.h"
#include "ui/scantab/ScanViewHosts.h"
#include "ui/scantab/ScanViewPage.h"

#include <QFrame>

namespace {

// The scan's place among the open scans; 0 without a list.
int32_t placeOf(const TScan& scan, const ScanList* list)
{
    if (list == nullptr)
        return 0;
    // Count(true) bounds the search; a scan that is not found is placed at 0, the same as one
    // without a list.
    for (int32_t i = 0; i < list->Count(true); ++i)
        if (list->GetScan(i) == &scan)
            return i;
    return 0;
}

} // namespace

void CreateTab(TScan& scan, const TScanTabContext& context)
{
    auto* host = dynamic_cast<TScanPageHostWidget*>(scan.PageHost);
    auto* strip = dynamic_cast<TScanTabStripWidget*>(scan.TabStrip);
    // Checked before anything is made, so a missing place throws before the scan's page-building
    // step has run.
    if (host == nullptr || host->Area == nullptr || strip == nullptr || strip->Strip == nullptr
        || context.Refs == nullptr || context.GridMaker == nullptr)
        throw SCAN_EXCEPTION(QStringLiteral("Scan page without its place"), ScanIdText(scan));

    scan.OnPageBuilding();
    auto tab = std::make_unique<TScanTab>(scan, scan.Params.SearchId, strip->Strip, strip->MinHeight(), context.List,
                                          context.Scale);
    // The list frees its scans, and so their tabs, before it goes itself.
    if (context.List != nullptr)
        strip->FollowWidth(tab.get(), [list = context.List] { list->ArrangeTabs(); });
    auto page = std::make_unique<TScanPage>(scan, tab.get(), *context.Refs, host->Area, context.Scale);
    TScanGridParts grid = context.GridMaker->MakeGrid(scan, page->pRight, DefaultCellSize(scan.Criteria()));
    page->BuildAfterGrid(grid.Widget);
    // The grid is made before the page's track bar: it takes its step now.
    grid.Grid->SetCellsSize(page->CellSizePosition());

    // Kept as a raw pointer because the page moves into the scan next, which owns it from then on.
    TScanPage* const built = page.get();
    scan.ScanTab = std::move(tab);
    scan.Page = std::move(page);
    scan.Grid = std::move(grid.Grid);
    scan.Results = grid.Results;
    try {
        scan.RefreshProgress(false);
        built->BuildPopups(grid.Popup);
        built->RefreshTab(placeOf(scan, context.List));
        scan.OnPageBuilt();
        built->RefreshFilesToScan();
    } catch (...) {
        scan.Results = nullptr;
        scan.Grid.reset();
        scan.Page.reset();
        scan.ScanTab.reset();
        throw;
    }
}
