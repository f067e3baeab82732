/*
 * Describes the system for logs and support texts. It has a lookup from version code to name, a
 * pipe-separated edition line built from the version helpers, an install date taken from the root
 * folder's birth time, and a constant flag.
 */
#include "sysinfo/SysinfoEdition.h"

#include "foundation/LibclassDates.h"
#include "platform/SystemBirthTime.h"
#include "sysinfo/SysinfoVersion.h"

#include <limits>
#include <utility>

namespace {

// Year, month, day in the date texts.
constexpr int kYearFirst = 1;

} // namespace

QString WindowsVersionName(int32_t versionCode, bool server)
{
    static const std::pair<int32_t, const char*> kNames[] = {
        {256, "Windows XP"},         {257, "Windows XP SP1"},    {258, "Windows XP SP2"},
        {259, "Windows XP SP3"},     {512, "Windows Vista"},     {513, "Windows Vista SP1"},
        {514, "Windows Vista SP2"},  {1024, "Windows 7"},        {1025, "Windows 7 SP1"},
        {2048, "Windows 8"},         {2049, "Windows 8.1"},      {4096, "Windows 10"},
        {8192, "Windows 11"},        {16384, "Windows 12"},
    };
    QString name = QStringLiteral("Windows ???");
    for (const auto& [code, text] : kNames)
        if (code == versionCode)
            name = QLatin1String(text);
    if (server)
        name += QStringLiteral(" (Server)");
    return name;
}

void GetWindowsEditionText(QString& text)
{
    const QChar bar = QLatin1Char('|');
    // Kept empty so the line always has its four separators.
    const QString servicePack; // Linux systems have none
    text = GetOSVersionName() + bar + GetOSBuildText() + bar + GetOSEditionText() + bar + servicePack + bar
           + QString::number(GetWindowsBits()) + QStringLiteral(" bits");
}

int64_t GetWindowsInstallDate(QString* text)
{
    int64_t seconds = 0;
    // The time must fit in uint32 because the date text takes a 32-bit Unix time; a failed query
    // or out-of-range time gives 0.
    const bool known = platform::systemBirthTime(QStringLiteral("/"), seconds) && seconds >= 0
                       && seconds <= std::numeric_limits<uint32_t>::max();
    if (!known)
        seconds = 0;
    // The text is optional; an unknown date gives an empty text.
    if (text) {
        const uint32_t unixTime = uint32_t(seconds);
        *text = known ? UnixTimeText(&unixTime, kYearFirst, false) : QString();
    }
    return seconds;
}

bool SysInfoAlwaysTrue()
{
    return true;
}
