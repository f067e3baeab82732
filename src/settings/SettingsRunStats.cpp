/*
 * Bumps the start counter in memory and formats the three counters of key Stats as summary lines
 * ending in CR LF.
 */
#include "settings/SettingsRunStats.h"

#include "settings/Settings.h"

void CountProgramStart()
{
    Settings.NumStarts.fetch_add(1, std::memory_order_relaxed);
}

QString RunStatisticsLines()
{
    return QStringLiteral("Num Starts:%1\r\nNum appli crash:%2\r\nNum thread crash:%3\r\n")
        .arg(ReadSetting(Settings.NumStarts))
        .arg(ReadSetting(Settings.NumAppliCr))
        .arg(ReadSetting(Settings.NumThreadCr));
}
