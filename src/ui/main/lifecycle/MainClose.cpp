#include "ui/main/lifecycle/MainClose.h"

#include "foundation/LibGenFolderTrees.h"
#include "settings/Lang.h"

#include <cmath>
#include <limits>

TCloseVerdict CloseVerdict(const TCloseCounts& counts, bool unattended, bool confirmQuit)
{
    if (counts.BusyGrids != 0)
        return unattended ? TCloseVerdict::WaitForTasks : TCloseVerdict::RefuseTask;
    if (unattended)
        return TCloseVerdict::Close;
    if (counts.BusyScans != 0)
        return TCloseVerdict::RefuseSearch;
    if (counts.OpenScans > 0 && confirmQuit)
        return TCloseVerdict::Ask;
    return TCloseVerdict::Close;
}

QString CloseMessage(TCloseVerdict verdict)
{
    const QString gap = QStringLiteral("\r\n\r\n");
    switch (verdict) {
    case TCloseVerdict::RefuseTask:
        return GetMessageText(11498) + gap + GetMessageText(11499);
    case TCloseVerdict::RefuseSearch:
        return GetMessageText(10120) + gap + GetMessageText(10121);
    case TCloseVerdict::Ask:
        return GetMessageText(10122, {u'"' + GetLangText(10001) + u'"'}) + gap
               + GetMessageText(10124, {QStringLiteral("Zentrovo")});
    case TCloseVerdict::Close:
    case TCloseVerdict::WaitForTasks:
        break;
    }
    return QString();
}

int64_t CachePurgeSizeLimit(int64_t number, int32_t unit)
{
    const double bytes = double(number) * std::pow(1024.0, double(unit < 0 ? 0 : unit));
    // 2^63 itself does not fit: the limit saturates below it.
    if (bytes >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (bytes <= -9223372036854775807.0)
        return std::numeric_limits<int64_t>::min();
    return int64_t(bytes);
}

platform::FileTime CachePurgeTimeLimit(int64_t days, platform::FileTime now)
{
    if (days <= 0)
        return 0;
    constexpr uint64_t kDayTicks = 86400ULL * 10000000ULL;
    const uint64_t wanted = uint64_t(days);
    // Older than the file-time epoch: every file is younger.
    if (wanted > now / kDayTicks)
        return 0;
    return now - wanted * kDayTicks;
}

void PurgeCacheFolders(const QString& cacheRoot, int64_t sizeLimit, platform::FileTime timeLimit)
{
    for (const char* folder : {"THUMB/Image", "THUMB/Audio", "ZIP", "WPD", "Player"})
        DeleteFilesFromDir(cacheRoot + u'/' + QLatin1String(folder), sizeLimit, timeLimit, false, true, true);
}
