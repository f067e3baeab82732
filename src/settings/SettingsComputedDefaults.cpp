#include "settings/SettingsComputedDefaults.h"

#include "platform/Locations.h"
#include "settings/LangDefault.h"
#include "sysinfo/SysinfoLanguage.h"

#include <mutex>
#include <utility>

namespace {

std::mutex gInstallTimeMutex;
std::function<uint64_t()> gInstallTimeSource;

} // namespace

QString DefaultLangDll()
{
    int32_t primary = 0;
    GetUILanguageText(&primary);
    return GetDefaultLangDll(uint32_t(primary));
}

QString DefaultThemeName()
{
    return QStringLiteral("ZTV Blue");
}

QString DefaultLastDestPath()
{
    // A drive has no meaning here, and the root of the temporary folder's
    // file system is "/" on most machines, where the user may write nothing.
    return platform::homeDir();
}

uint64_t DefaultInstallTS()
{
    std::function<uint64_t()> source;
    {
        std::lock_guard lock(gInstallTimeMutex);
        source = gInstallTimeSource;
    }
    return source ? source() : 0;
}

void SetInstallTimeSource(std::function<uint64_t()> source)
{
    std::lock_guard lock(gInstallTimeMutex);
    gInstallTimeSource = std::move(source);
}
