#include "settings/SettingsComputedDefaults.h"

#include "platform/FileNames.h"
#include "platform/Locations.h"
#include "platform/MountPoints.h"
#include "settings/LangDefault.h"
#include "sysinfo/SysinfoLanguage.h"

#include <QDir>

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

QString DefaultLastDestPath()
{
    const QString temp = platform::systemTempDir();
    const QString real = QDir(temp).canonicalPath();
    const QByteArray root = platform::mountRootOf(platform::nameToBytes(real.isEmpty() ? temp : real));
    return root.isEmpty() ? QStringLiteral("/") : platform::nameFromBytes(root);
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
