/*
 * Bodies of the main-form event handlers that the form description binds by name. Only three of
 * them act. The proxy button passes the form to the web service's proxy configurator when one is
 * set. The auto-hide box stores its state in a shared atomic flag and refilters every open grid. A
 * main page change onto the results tab restores the active scan's view. Each of these finds its
 * control by object name rather than through the sender, and a missing control, scan list or
 * active scan makes the handler return without effect.
 */
#include "ui/main/Main.h"

#include "engine/Scan.h"
#include "model/ScanItemGroupState.h"
#include "ui/main/MainScanStartScans.h"
#include "ui/main/MainWebService.h"

#include <QAbstractButton>
#include <QTabWidget>

// The handlers whose work comes with the rest of the main window. They are
// bound from the start so that every event of the form has its place.

void TfMain::FormResize(QObject*)
{
}

void TfMain::FormShow(QObject*)
{
}

void TfMain::bAllFilesCRCClick(QObject*)
{
}

void TfMain::bClearAllClick(QObject*)
{
}

void TfMain::bClearCacheAllClick(QObject*)
{
}

void TfMain::bClearCacheClick(QObject*)
{
}

void TfMain::bClearExcludedFilesClick(QObject*)
{
}

void TfMain::bCloudCheckVolumeNameClick(QObject*)
{
}

void TfMain::bCloudHelpClick(QObject*)
{
}

void TfMain::bCritFileXHelpClick(QObject*)
{
}

void TfMain::bCritPropertiesHelpClick(QObject*)
{
}

void TfMain::bCriteriaDisplayGroupsWith1ItemClick(QObject*)
{
}

void TfMain::bDBLiteStatsClick(QObject*)
{
}

void TfMain::bDebugDBLiteRunClick(QObject*)
{
}

void TfMain::bDebugDiversMemClick(QObject*)
{
}

void TfMain::bDebugMemLeakClick(QObject*)
{
}

void TfMain::bDependenciesClick(QObject*)
{
}

void TfMain::bExcludedFilesAdd2BlackListClick(QObject*)
{
}

void TfMain::bFiltHelpClick(QObject*)
{
}

void TfMain::bHide_tsDebugClick(QObject*)
{
}

void TfMain::bLoadVclStylesClick(QObject*)
{
}

void TfMain::bParamsDefaultClick(QObject*)
{
}

void TfMain::bProxyClick(QObject*)
{
    // ConfigureProxy is an optional hook, tested first so that a press does nothing when no
    // configurator has been set.
    if (MainWebService().ConfigureProxy)
        MainWebService().ConfigureProxy(this);
}

void TfMain::bRefreshExcludedFilesClick(QObject*)
{
}

void TfMain::bTrashEmptyClick(QObject*)
{
}

void TfMain::bTrashOpenExplorerClick(QObject*)
{
}

void TfMain::btTrashClick(QObject*)
{
}

// The groups' visibility rules read the option from the model, and the open
// grids hide or show again at once what file jobs emptied.
void TfMain::cbAutoHideEmptyGroupsClick(QObject*)
{
    // The box is looked up by name instead of through the sender, so the same state is read
    // whichever object raised the event.
    const auto* box = findChild<QAbstractButton*>(QStringLiteral("cbAutoHideEmptyGroups"));
    // A missing box reads as unchecked, so empty groups stay visible.
    const bool hide = box != nullptr && box->isChecked();
    // The flag is stored before the grids refilter, so the visibility rules that read the option
    // from the model already see the new value. Relaxed order is enough because the flag carries
    // no other data with it.
    gAutoHideEmptyGroups.store(hide, std::memory_order_relaxed);
    // With no scan list yet, only the flag changes. Otherwise every open grid is filtered at once
    // with the same value.
    if (TMainScans* scans = Scans())
        scans->List().FilterAllGrids(hide);
}

void TfMain::cbCrashModeClick(QObject*)
{
}

void TfMain::cbDebugModeClick(QObject*)
{
}

void TfMain::cbImageMargin100ModeClick(QObject*)
{
}

void TfMain::cbImageMargin100ModeEnter(QObject*)
{
}

void TfMain::cbLangChange(QObject*)
{
}

void TfMain::cbLogLevel3Click(QObject*)
{
}

void TfMain::cbRibbonVisibleClick(QObject*)
{
}

void TfMain::cbShowHintClick(QObject*)
{
}

void TfMain::cbShowHintMouseUp(QObject*)
{
}

void TfMain::cbShowParamsExpertClick(QObject*)
{
}

void TfMain::cbThemesChange(QObject*)
{
}

void TfMain::cmbVideoAnalysisModeClick(QObject*)
{
}

void TfMain::cmbVideoAnalysisModeEnter(QObject*)
{
}

void TfMain::imgRibbonDblClick(QObject*)
{
}

void TfMain::lbVclStylesClick(QObject*)
{
}

void TfMain::leImageMargin100ValueEnter(QObject*)
{
}

void TfMain::leImageMargin100ValueKeyUp(QObject*)
{
}

void TfMain::leJockerEscapeExit(QObject*)
{
}

void TfMain::llBlablaLinkClick(QObject*)
{
}

void TfMain::llHelpUserGuideLinkClick(QObject*)
{
}

void TfMain::llWebSiteLinkClick(QObject*)
{
}

void TfMain::miClearCacheDbLiteClick(QObject*)
{
}

void TfMain::miClearCacheExcludedFilesClick(QObject*)
{
}

void TfMain::miClearCacheForceSimilarityClick(QObject*)
{
}

void TfMain::miCriteriaFiltersUnselectAllClick(QObject*)
{
}

void TfMain::miExcludedFilesClearBlackListOnlyClick(QObject*)
{
}

void TfMain::miExcludedFilesClearCrashOnlyClick(QObject*)
{
}

void TfMain::miExcludedFilesClearProcessingOnlyClick(QObject*)
{
}

void TfMain::miFilesExplorerClick(QObject*)
{
}

void TfMain::miFilesOpenClick(QObject*)
{
}

void TfMain::miFilesPropertiesClick(QObject*)
{
}

void TfMain::miHideRibbonClick(QObject*)
{
}

void TfMain::miPathWildcardsAddFoldersClick(QObject*)
{
}

void TfMain::pbDirsDblClick(QObject*)
{
}

void TfMain::pbDirsMouseLeave(QObject*)
{
}

void TfMain::pbDirsMouseMove(QObject*)
{
}

void TfMain::pbDirsMouseUp(QObject*)
{
}

void TfMain::pbTipOnStarting1MouseEnter(QObject*)
{
}

void TfMain::pcConfigChange(QObject*)
{
}

void TfMain::pcConfigDrawTab(QObject*)
{
}

void TfMain::pcCriteriaChange(QObject*)
{
}

void TfMain::pcCriteriaDrawTab(QObject*)
{
}

void TfMain::pcFiltersDrawTab(QObject*)
{
}

// Back on the results page, the active scan's page, tab and grid focus come
// back as that scan left them.
void TfMain::pcMainChange(QObject*)
{
    // This fires on every change of the main pages, but only a switch onto the page named
    // tsScanResult does any work.
    const auto* pages = findChild<QTabWidget*>(QStringLiteral("pcMain"));
    // With no tab widget, no current page, or a page other than the results, there is nothing to
    // restore.
    if (pages == nullptr || pages->currentWidget() == nullptr
        || pages->currentWidget()->objectName() != QLatin1String("tsScanResult"))
        return;
    // Both the scan list and its active scan may be absent, and then ShowPage is skipped.
    if (TMainScans* scans = Scans())
        if (TScan* active = scans->List().GetActive())
            active->ShowPage();
}

void TfMain::pcMainDrawTab(QObject*)
{
}

void TfMain::pcParamsDrawTab(QObject*)
{
}

void TfMain::pcParamsExpertDrawTab(QObject*)
{
}

void TfMain::pmSelectParamsPopup(QObject*)
{
}

void TfMain::tsAboutShow(QObject*)
{
}

void TfMain::tsDebugDiversShow(QObject*)
{
}

void TfMain::tsHelpHide(QObject*)
{
}

void TfMain::tsHelpShow(QObject*)
{
}

void TfMain::tsParamsShow(QObject*)
{
}

