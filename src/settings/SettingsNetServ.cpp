/*
 * Turns the NetServ settings into what discovery uses: a start-up copy with its prefix bounds
 * clamped, thread budgets and connection waits interpolated by network prefix, the discovery
 * period and tick test, and the list of hand-added hosts. Host entries are "//" plus a name
 * checked by isHostName. List changes copy the list out, change it and set it back whole.
 */
#include "settings/SettingsNetServ.h"

#include "settings/Settings.h"

#include <algorithm>
#include <cmath>

namespace {

// The prefix length from which a network counts as small.
constexpr int32_t kSmallNetworkPrefix = 24;
// NetServSettings clamps CMin and CMax into this range.
constexpr int32_t kLowestPrefix = 1;
constexpr int32_t kHighestPrefix = 30;
constexpr qsizetype kHostNameMaxLength = 255;
const QString kHostPrefix = QStringLiteral("//");

// `large` at CMin and below, `small` at 24 and above, the line between them,
// truncated toward 0. With CMin at 24 or above there is no line.
int32_t interpolate(const TNetServSettings& settings, int32_t prefix, int32_t large, int32_t small)
{
    // Example: CMin 16, large 64, small 8 and prefix 20 give slope (8-64)/(24-16) = -7, so 64 + 4
    // x -7 = 36. With CMin at 24 or more, any prefix above CMin is at least 24 and returns early,
    // so the division never meets a zero divisor.
    if (prefix <= settings.CMin)
        return large;
    if (prefix >= kSmallNetworkPrefix)
        return small;
    // The difference is taken in 64 bits so that extreme settings cannot overflow int32.
    const double slope = double(int64_t(small) - large) / double(kSmallNetworkPrefix - settings.CMin);
    return int32_t(std::trunc(large + (prefix - settings.CMin) * slope));
}

bool isHostName(const QString& name)
{
    if (name.isEmpty() || name.size() > kHostNameMaxLength)
        return false;
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QLatin1Char('/') || c == QLatin1Char('\\');
    });
}

} // namespace

TNetServSettings NetServSettings()
{
    TNetServSettings settings;
    settings.NumThMin = ReadSetting(Settings.NumThMin);
    settings.NumThMax = ReadSetting(Settings.NumThMax);
    settings.Port = ReadSetting(Settings.Port);
    settings.TimeoutMin = ReadSetting(Settings.TimeoutMin);
    settings.TimeoutMax = ReadSetting(Settings.TimeoutMax);
    settings.CMin = std::clamp(ReadSetting(Settings.CMin), kLowestPrefix, kHighestPrefix);
    settings.CMax = std::clamp(ReadSetting(Settings.CMax), kLowestPrefix, kHighestPrefix);
    return settings;
}

bool PrefixScanned(const TNetServSettings& settings, int32_t prefixLength)
{
    // Both bounds are inclusive; with CMin above CMax no prefix is scanned.
    return prefixLength >= settings.CMin && prefixLength <= settings.CMax;
}

int32_t ProbeThreadBudget(const TNetServSettings& settings, int32_t smallestPrefix)
{
    return std::max(1, interpolate(settings, smallestPrefix, settings.NumThMax, settings.NumThMin));
}

int32_t ProbeThreadsPerNetwork(const TNetServSettings& settings, int32_t smallestPrefix, int32_t networkCount)
{
    // Example: a budget of 36 over 5 networks gives 7 each. A count of 0 or less divides by 1.
    return ProbeThreadBudget(settings, smallestPrefix) / std::max(1, networkCount);
}

int32_t ConnectWaitMs(const TNetServSettings& settings, int32_t prefixLength)
{
    return interpolate(settings, prefixLength, settings.TimeoutMin, settings.TimeoutMax);
}

int64_t DiscoveryPeriodMs()
{
    // Seconds become ms in 64 bits; a negative setting gives 0.
    return std::max<int64_t>(0, int64_t(ReadSetting(Settings.PeriodDiscov)) * 1000);
}

bool DiscoveryTickStarts(bool bScanOpen, bool bDiscoveryRunning, std::optional<int64_t> msSinceLastEnd)
{
    if (bScanOpen || bDiscoveryRunning)
        return false;
    // The test is strictly more than the period, so with PeriodDiscov 0 any positive time since
    // the last end starts a discovery.
    return !msSinceLastEnd || *msSinceLastEnd > int64_t(ReadSetting(Settings.PeriodDiscov)) * 1000;
}

QString ManualHostEntry(const QString& typed)
{
    const QString entry = typed.startsWith(kHostPrefix) ? typed : kHostPrefix + typed;
    // Example: "srv" becomes "//srv", while "//a/b" is rejected because its rest holds "/".
    return isHostName(entry.mid(kHostPrefix.size())) ? entry : QString();
}

bool ManualHostListed(const QString& entry)
{
    return Settings.EnumManualHostNames.get().find(entry) >= 0;
}

bool AddManualHost(const QString& entry)
{
    THostNameList list = Settings.EnumManualHostNames.get();
    if (!list.add(entry))
        return false;
    // The list is set back only when the entry was added, so a duplicate leaves the setting
    // untouched.
    Settings.EnumManualHostNames.set(std::move(list));
    return true;
}

bool RemoveManualHost(const QString& serverName)
{
    THostNameList list = Settings.EnumManualHostNames.get();
    const qsizetype index = list.find(kHostPrefix + serverName);
    if (index < 0)
        return false;
    list.deleteAt(index);
    Settings.EnumManualHostNames.set(std::move(list));
    return true;
}

QString ServerPartOfPath(const QString& path)
{
    if (!path.startsWith(kHostPrefix))
        return {};
    // Example: "//srv/share" finds "/" at 5 and gives "//srv". "//srv" has no further "/", so mid
    // takes the rest. "//" leaves an empty name and gives "".
    const qsizetype end = path.indexOf(QLatin1Char('/'), kHostPrefix.size());
    const QString server = path.mid(kHostPrefix.size(), end < 0 ? -1 : end - kHostPrefix.size());
    return isHostName(server) ? kHostPrefix + server : QString();
}

QStringList ManualHostServers()
{
    QStringList servers;
    const THostNameList list = Settings.EnumManualHostNames.get();
    for (const QString& entry : list.items())
        servers.append(entry.mid(kHostPrefix.size()));
    return servers;
}
