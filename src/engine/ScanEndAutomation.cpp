// The unattended end of a scan, driven by the command line.

#include "engine/ScanEndAutomation.h"

#include "engine/Scan.h"
#include "engine/ScanDispatcher.h"
#include "engine/ScanEnd.h"
#include "engine/ScanLog.h"
#include "engine/ScanMakers.h"
#include "engine/ScanViews.h"
#include "platform/Messages.h"

#include <QStringList>

#include <utility>

bool AutomationDone = false;

namespace {

// The sort words of the command line, tried in this order, with the order
// code each stores in the scan.
struct SortKey {
    const char16_t* Word;
    int32_t Code;
    void (TScanResultsGrid::*Order)(bool ascending);
};

constexpr SortKey kSortKeys[] = {
    {u"filesize", 4, &TScanResultsGrid::OrderByFileSize},
    {u"filedate", 3, &TScanResultsGrid::OrderByFileDate},
    {u"fileext", 5, &TScanResultsGrid::OrderByFileExt},
    {u"pathfilename", 1, &TScanResultsGrid::OrderByPathFilename},
    {u"filename", 2, &TScanResultsGrid::OrderByFilename},
    {u"quality", 6, &TScanResultsGrid::OrderByQuality},
    {u"bitrate", 8, &TScanResultsGrid::OrderByBitrate},
    {u"duration", 10, &TScanResultsGrid::OrderByDuration},
    {u"rate", 9, &TScanResultsGrid::OrderByRate},
    {u"dimension", 7, &TScanResultsGrid::OrderByDimension},
};

// The folder search is asked for and has not delivered its groups yet.
bool IsFoldersSearchWanted(const TScan& scan, const TScanCommandLine& commandLine)
{
    return scan.Criteria().bModeIdentical && commandLine.SearchDuplFolders
        && (scan.FoldersFinder == nullptr || !scan.FoldersFinder->IsDone());
}

// Only a search that has never started and whose button works: otherwise
// the request would be dropped (or repeated after every end) and the run
// would never finish.
bool CanStartFoldersSearch(const TScan& scan)
{
    return scan.FoldersFinder != nullptr && scan.FoldersStartTick == 0 && scan.Page != nullptr
        && scan.Page->IsButtonEnabled(eScanButton::Folders);
}

void HideFileGroups(TScan& scan)
{
    TScanPageView* const page = scan.Page.get();
    if (page == nullptr || !page->IsButtonEnabled(eScanButton::Files))
        return;
    page->SetButtonDown(eScanButton::Files, !page->IsButtonDown(eScanButton::Files));
    scan.OnFilesButtonClick();
}

void OrderFiles(TScan& scan, TScanResultsGrid& results, const QString& sort, bool descending)
{
    for (const SortKey& key : kSortKeys) {
        if (sort != QStringView(key.Word))
            continue;
        scan.ItemOrder = descending ? -key.Code : key.Code;
        (results.*key.Order)(!descending);
        return;
    }
}

void Select(TScanResultsGrid& results, const TScanCommandLine& commandLine)
{
    if (!commandLine.SelectDir.isEmpty())
        results.SelectInFolder(commandLine.SelectDir, true);
    if (commandLine.SelectCol == kSelectColAllButFirst)
        results.SelectAllExceptMaster();
    else if (commandLine.SelectCol == kSelectColAll)
        results.SelectAll();
    if (commandLine.SelectInv)
        results.InvertSelection();
}

// The name's extension from its last dot, in lower case; "" without one.
QString ExtensionOf(const QString& path)
{
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot >= nameStart ? path.mid(dot).toLower() : QString();
}

bool IsExportExtension(const QString& extension)
{
    for (const char* known : {".csv", ".html", ".xml", ".json"})
        if (extension == QLatin1String(known))
            return true;
    return false;
}

// "<path>: <why>" of each export of this run that was not written.
QStringList& ExportsNotWritten()
{
    static QStringList failures;
    return failures;
}

void ExportIfGiven(TScan& scan, const QString& path)
{
    if (path.isEmpty())
        return;
    if (const QString why = ExportByExtension(scan, path); !why.isEmpty())
        ExportsNotWritten().append(path + QStringLiteral(": ") + why);
}

} // namespace

QString AutomationExportFailures()
{
    const QStringList& failures = ExportsNotWritten();
    if (failures.isEmpty())
        return QString();
    return (failures.size() == 1 ? QStringLiteral("an export of the unattended run was not written: ")
                                 : QStringLiteral("exports of the unattended run were not written: ")) +
           failures.join(QStringLiteral("; ")) + u'.';
}

TScanCommandLine& ScanCommandLine()
{
    static TScanCommandLine values;
    return values;
}

void RunEndOfScanAutomation(TScan& scan)
{
    const TScanCommandLine& commandLine = ScanCommandLine();
    if (commandLine.Profile.isEmpty() || AutomationDone)
        return;
    if (IsFoldersSearchWanted(scan, commandLine)) {
        if (CanStartFoldersSearch(scan)) {
            // The scan ends a second time once the folders are compared, and
            // the rest runs then.
            scan.PostToDispatcher(WM_SCAN_TOGGLE, 0, 0);
            return;
        }
        SCAN_LOG(QStringLiteral("Duplicate folders search not possible"), LOG_WARNING,
                 QStringLiteral("ScanId=") + ScanIdText(scan));
    }
    if (commandLine.HideFilesAll)
        HideFileGroups(scan);
    // Nobody reads the log of an unattended run: an export not written
    // makes the run end with a failure code, and its line says why.
    ExportsNotWritten().clear();
    if (TScanResultsGrid* const results = scan.Results) {
        OrderFiles(scan, *results, commandLine.Sort, commandLine.SortDesc);
        if (!commandLine.Export0.isEmpty()) {
            results->SelectAll();
            ExportIfGiven(scan, commandLine.Export0);
            results->UnselectAll();
        }
        Select(*results, commandLine);
        ExportIfGiven(scan, commandLine.Export1);
        if (!commandLine.CopyFolder.isEmpty())
            results->CopySelectedItems(commandLine.CopyFolder);
        if (!commandLine.MoveFolder.isEmpty())
            results->MoveSelectedItems(commandLine.MoveFolder);
        if (commandLine.DeleteSelected) {
            // Nobody is there to confirm: a group is never emptied unattended.
            if (results->IsWholeGroupSelected())
                SCAN_LOG(QStringLiteral("Deletion refused"), LOG_WARNING,
                         QStringLiteral("ScanId=") + ScanIdText(scan)
                             + QStringLiteral(" The selection holds every file of a group"));
            else
                results->DeleteSelectedItems(commandLine.RecycleBin, false);
        }
        ExportIfGiven(scan, commandLine.Export2);
    }
    if (commandLine.AutoClose)
        platform::postMessageDelayed(scan.MainWindow().Handle(), WM_CLOSE, 0,
                                     ExportsNotWritten().isEmpty() ? 0 : kCloseExitFailure, 0);
    AutomationDone = true;
}

QString CommandLineProblem(const TScanCommandLine& commandLine)
{
    if (!commandLine.Unreadable.isEmpty())
        return commandLine.Unreadable;
    const std::pair<const char*, const QString*> exports[] = {
        {"Export0", &commandLine.Export0}, {"Export1", &commandLine.Export1}, {"Export2", &commandLine.Export2}};
    for (const auto& [name, path] : exports)
        if (!path->isEmpty() && !IsExportExtension(ExtensionOf(*path)))
            return QStringLiteral("%1=%2: the extension names no export format (.csv, .html, .xml or .json); "
                                  "nothing is searched.")
                .arg(QLatin1String(name), *path);
    return QString();
}

QString ExportByExtension(TScan& scan, const QString& path)
{
    TScanResultsGrid* const results = scan.Results;
    if (results == nullptr)
        return QStringLiteral("the search has no results grid");
    const QString extension = ExtensionOf(path);
    if (extension == QStringLiteral(".csv"))
        return results->ExportCSV(path);
    if (extension == QStringLiteral(".html"))
        return results->ExportHTML(path);
    if (extension == QStringLiteral(".xml"))
        return results->ExportXML(path);
    if (extension == QStringLiteral(".json"))
        return results->ExportJSON(path);
    const QString why = QStringLiteral("the extension names no export format");
    SCAN_LOG(QStringLiteral("Export not written"), LOG_ERROR, path + QStringLiteral(": ") + why);
    return why;
}
