#include "ui/results/ScanGridMenuSite.h"

#include "engine/Scan.h"
#include "engine/ScanEndAutomation.h"
#include "locations/DiskViewUserFolders.h"
#include "model/ScanItem.h"
#include "model/ScanItemPaths.h"
#include "settings/Lang.h"
#include "ui/look/FileDialogRunner.h"
#include "ui/look/WindowShow.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridDesktop.h"
#include "ui/results/ScanGridExportRun.h"
#include "ui/results/ScanGridFileCommands.h"
#include "ui/results/ScanGridFullScreen.h"
#include "ui/results/ScanGridDistribution.h"
#include "ui/results/ScanGridItemCommands.h"
#include "ui/results/ScanGridLocate.h"
#include "ui/results/ScanGridViewer.h"
#include "ui/scantab/ScanViewPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

namespace {

template <class T>
T* mainControl(const QWidget* grid, const char* name)
{
    return grid != nullptr ? grid->window()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

TExportOptions ScanExportOptions(const TScan& scan, const QWidget* grid)
{
    TExportOptions options;
    if (const auto* dates = mainControl<QComboBox>(grid, "cbDateFormat"))
        options.DateFormat = dates->currentIndex();
    if (const auto* separator = mainControl<QLineEdit>(grid, "leCsvSeparator"))
        options.Separator = CsvSeparatorOf(separator->text());
    options.Title = GetLangText(10001) + u' ' + QString::number(scan.Params.SearchId);
    return options;
}

TScanGridMenuSite::TScanGridMenuSite(TScan& scan, TScanDrawGrid& grid, TGridCommandSite& commandSite,
                                     TGridItemCommands* items)
    : m_scan(scan)
    , m_grid(&grid)
    , m_commandSite(commandSite)
    , m_items(items)
{
}

bool TScanGridMenuSite::Offers(TGridWindow window) const
{
    switch (window) {
    case TGridWindow::Viewer:
        return ViewerMaker() != nullptr;
    case TGridWindow::Renaming:
        return m_items != nullptr && GridDesktopServices().RenameItem && GridDesktopServices().RenameItems;
    case TGridWindow::Distribution:
        return DistributionMaker() != nullptr;
    case TGridWindow::Locate:
        return LocateMaker() != nullptr;
    default:
        return false;
    }
}

void TScanGridMenuSite::RenameItem(TScanItem& item)
{
    if (m_items != nullptr)
        m_items->RenameItem(&item);
}

void TScanGridMenuSite::RenameSelected()
{
    if (m_items != nullptr)
        m_items->RenameSelected();
}

void TScanGridMenuSite::ShowViewer(TCell cell)
{
    if (!m_grid || !ViewerMaker())
        return;
    TViewerRequest request;
    request.Model = &m_grid->Model();
    request.Items = m_items;
    request.IsMediaPlaying = [this] { return IsMediaPlaying(); };
    request.StopMediaPlayer = [this] { StopMediaPlayer(); };
    if (const auto* dates = mainControl<QComboBox>(m_grid, "cbDateFormat"))
        request.DateFormatIndex = dates->currentIndex();
    request.Owner = m_grid;
    request.Cell = cell;
    ViewerMaker()(request);
}

void TScanGridMenuSite::ShowSelectionAssistant(const TScanItem* clicked)
{
    if (clicked != nullptr)
        m_commandSite.OpenSelectItemsForm(*clicked->Name, *clicked->Folder);
    else
        m_commandSite.OpenSelectItemsForm(QString(), QString());
}

const TScanCriteria& TScanGridMenuSite::Criteria() const
{
    return m_scan.Criteria();
}

bool TScanGridMenuSite::SearchFilesMode() const
{
    return m_scan.SearchFilesMode();
}

bool TScanGridMenuSite::IsEnded() const
{
    return m_scan.IsEnded(true);
}

bool TScanGridMenuSite::IsForcedPair(const TScanItem& a, const TScanItem& b) const
{
    return m_scan.IsForcedPair(a, b);
}

int32_t TScanGridMenuSite::DuplicatesOrder() const
{
    return m_scan.ItemOrder.load();
}

void TScanGridMenuSite::SetDuplicatesOrder(int32_t code)
{
    m_scan.ItemOrder = code;
}

void TScanGridMenuSite::RefreshCounters()
{
    if (m_scan.Page)
        m_scan.Page->RefreshCounters();
}

void TScanGridMenuSite::ChangeZoom(int32_t delta)
{
    m_scan.ChangeZoom(delta);
}

void TScanGridMenuSite::ToggleFullScreen()
{
    if (!m_grid)
        return;
    QWidget* window = m_grid->window();
    TScanGridModel& model = m_grid->Model();
    TWindowLook look;
    look.bMaximized = (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
    look.bSizeable = !(window->windowState() & Qt::WindowFullScreen);
    look.bGroupColumnCollapsed = model.IsGroupColumnCollapsed();
    look.bSidePanelReduced = m_scan.IsPanelReduced();
    auto* ribbon = mainControl<QWidget>(m_grid, "pRibbon");
    const TFullScreenStep step = NextFullScreenStep(look);
    switch (step) {
    case TFullScreenStep::Maximize:
        ShowWindowAs(*window, TWindowShow::Maximized);
        break;
    case TFullScreenStep::HideChrome:
        if (ribbon != nullptr)
            ribbon->setVisible(false);
        model.CollapseGroupColumn(true);
        m_scan.ReducePanel();
        break;
    case TFullScreenStep::Borderless:
        ShowWindowAs(*window, TWindowShow::FullScreen);
        break;
    case TFullScreenStep::Restore: {
        ShowWindowAs(*window, TWindowShow::Normal);
        const auto* ribbonVisible = mainControl<QAbstractButton>(m_grid, "cbRibbonVisible");
        if (ribbon != nullptr)
            ribbon->setVisible(ribbonVisible != nullptr && ribbonVisible->isChecked());
        model.CollapseGroupColumn(false);
        m_scan.EnlargePanel();
        break;
    }
    }
}

void TScanGridMenuSite::SelectionChanged()
{
    if (m_grid)
        m_grid->SelectionChanged(false);
}

TExportOptions TScanGridMenuSite::ExportOptions() const
{
    return ScanExportOptions(m_scan, m_grid);
}

bool TScanGridMenuSite::IsCmdLineScan() const
{
    return !ScanCommandLine().Profile.isEmpty();
}

bool TScanGridMenuSite::IsMediaPlaying() const
{
    return m_scan.MainWindow().IsMediaPlaying();
}

void TScanGridMenuSite::StopMediaPlayer()
{
    m_scan.MainWindow().StopMediaPlayer();
}

bool TScanGridMenuSite::AutoHideEmptyGroups() const
{
    const auto* box = mainControl<QAbstractButton>(m_grid, "cbAutoHideEmptyGroups");
    return box != nullptr && box->isChecked();
}

QString TScanGridMenuSite::DesktopFolder() const
{
    return UserDesktopFolder();
}

QString TScanGridMenuSite::OpenSelectedLimit() const
{
    const auto* limit = mainControl<QLineEdit>(m_grid, "leSelectionOpenMaxFiles");
    return limit != nullptr ? limit->text() : QStringLiteral("0");
}

QString TScanGridMenuSite::ChooseFolder(bool move)
{
    return ChooseKeptFolder(m_grid, GetLangText(move ? 11230 : 11231));
}

bool TScanGridMenuSite::DistributeToFolders(bool copy, QStringList& groupFolderNames, QString& destFolder)
{
    if (!m_grid || !DistributionMaker())
        return false;
    TDistributionRequest request;
    request.Criteria = &m_scan.Criteria();
    request.CodecByFamily = m_scan.Params.CompareCodecByFamily;
    request.Groups = m_grid->Model().Groups();
    request.Copy = copy ? 1 : 0;
    request.Owner = m_grid;
    return DistributionMaker()(request, groupFolderNames, destFolder);
}

QString TScanGridMenuSite::AskLocatePath()
{
    if (!m_grid || !LocateMaker())
        return QString();
    const TCell cell = m_grid->MouseDownCell();
    const TScanItem* item = cell.Col >= TScanGridModel::kFixedCols && cell.Row >= TScanGridModel::kFixedRows
                                ? m_grid->Model().GetCellItem(cell.Col, cell.Row)
                                : nullptr;
    QString path = item != nullptr ? GetItemPathFileName(*item) : QString();
    return LocateMaker()(m_grid, path) ? path : QString();
}

QString TScanGridMenuSite::AskExportPath(TExportFormat format)
{
    return ::AskExportPath(format, m_grid);
}

void TScanGridMenuSite::OpenPopup(QMenu* popup, const QPoint& global)
{
    popup->popup(global);
}
