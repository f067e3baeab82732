// The main window's side of a scan's status requests: the closing log lines
// of a stopped or ended scan and its last status change.

#include "engine/ScanEnd.h"

#include "engine/Scan.h"
#include "engine/ScanClock.h"
#include "engine/ScanLog.h"
#include "foundation/LibGenSizes.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanSkips.h"
#include "settings/Lang.h"

namespace {

QString TabCaption(const TScan& scan)
{
    return scan.ScanTab != nullptr ? scan.ScanTab->GetCaption() : QString();
}

// The comparison's duration, pauses left out, ending now; the end is kept.
int64_t TakeCompareDuration(TScan& scan, uint64_t now)
{
    scan.EndTick = now;
    return int64_t(now) - int64_t(scan.CompareStartTick) - int64_t(scan.PausedTime);
}

QString DurationsText(const TScan& scan, int64_t compare)
{
    const int64_t identification = int64_t(scan.IdentificationDuration);
    return QString::number(identification) + QStringLiteral(" + ") + QString::number(compare)
        + QStringLiteral(" = ") + QString::number(identification + compare) + QStringLiteral(" ms");
}

QString FilesSearchEndText(const TScan& scan, int64_t compare)
{
    const TScanResultsGrid* const results = scan.Results;
    const TScanCriteria& criteria = scan.Criteria();
    QString text = TabCaption(scan) + QStringLiteral(" Files search duration: ") + DurationsText(scan, compare)
        + QStringLiteral("\r\nNumber of files to scan:") + IntToTextWidth(scan.ItemsToCompare, 6)
        + QStringLiteral("\r\nNumber of groups:") + IntToTextWidth(results != nullptr ? results->GroupCounter() : 0, 6);
    if (criteria.Mode == smMediaNotSimilarContent)
        text += QStringLiteral("\r\nNumber of files:")
            + IntToTextWidth(results != nullptr ? results->ShownFileCount() : 0, 5);
    else
        text += QStringLiteral("\r\nNumber of groups:")
            + IntToTextWidth(results != nullptr ? results->ShownGroupCount() : 0, 5);
    if (criteria.bCompareContent) {
        const uint64_t volume = results != nullptr ? results->ShownVolume() : 0;
        text += QStringLiteral("\r\nVolume:") + FormatByteSize(int64_t(volume), 2, QStringLiteral(" "))
            + GetLangText(11041);
    }
    return text;
}

// What the results do not cover: the items left out by reason, and whether
// the cache kept them; "" when nothing was left out.
QString LeftOutText(const TScan& scan)
{
    QString text;
    const QStringList lines = scan.SkippedItems.Lines();
    if (!lines.isEmpty()) {
        text += QStringLiteral("\r\nItems left out:") + IntToTextWidth(int64_t(scan.SkippedItems.Total()), 6);
        for (const QString& line : lines)
            text += QStringLiteral("\r\n  ") + line;
    }
    const QString refusal = CacheWriteRefusal();
    if (!refusal.isEmpty())
        text += QStringLiteral("\r\nResults not kept in the cache: ") + refusal;
    return text;
}

// Rows of the cache that failed their check were hashed again: no result
// is wrong, but the cache file was damaged, which its owner should know.
void LogDroppedCacheRows(const TScan& scan)
{
    if (const uint64_t dropped = DroppedCacheRows(); dropped != 0)
        SCAN_LOG(QStringLiteral("Damaged cache rows dropped."), LOG_WARNING,
                 TabCaption(scan) + QStringLiteral(" Rows failing their check: ") + QString::number(dropped)
                     + QStringLiteral("; their files were read again."));
}

} // namespace

QString IntToTextWidth(int64_t value, int32_t width)
{
    const QString digits = QString::number(value);
    return digits.size() > width ? digits : u' ' + digits;
}

void OnChangeStatus(TScan& scan, int32_t status)
{
    switch (status) {
    case ssPausing:
        scan.SetScanStatus(ssPause);
        return;
    case ssAborting: {
        const int64_t compare = TakeCompareDuration(scan, GetScanTick());
        SCAN_LOG(QStringLiteral("Aborting Scan."), LOG_INFO,
                 TabCaption(scan) + QStringLiteral(" Duration: ") + DurationsText(scan, compare) + LeftOutText(scan));
        LogDroppedCacheRows(scan);
        scan.SetScanStatus(ssAboarted);
        scan.RefreshProgress(false);
        return;
    }
    case ssEnding: {
        const uint64_t now = GetScanTick();
        QString detail;
        if (scan.Search4DuplicateFolders) {
            scan.FoldersEndTick = now;
            detail = TabCaption(scan) + QStringLiteral(" DuplicateFolders search duration: ")
                + QString::number(int64_t(now) - int64_t(scan.FoldersStartTick)) + QStringLiteral(" ms");
        } else {
            detail = FilesSearchEndText(scan, TakeCompareDuration(scan, now));
        }
        const QString leftOut = LeftOutText(scan);
        SCAN_LOG(QStringLiteral("Ending Scan."), LOG_INFO, detail + leftOut);
        // Said again where a log kept at warnings shows it.
        if (!leftOut.isEmpty())
            SCAN_LOG(QStringLiteral("Scan results incomplete."), LOG_WARNING, TabCaption(scan) + leftOut);
        LogDroppedCacheRows(scan);
        scan.SetScanStatus(ssEnded);
        scan.Search4DuplicateFolders = false;
        scan.RefreshProgress(true);
        return;
    }
    default:
        SCAN_LOG(QStringLiteral("Unexpected case"), LOG_ERROR, QStringLiteral("eSStatus=") + SStatusToText(status));
        return;
    }
}
