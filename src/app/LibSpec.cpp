#include "app/LibSpec.h"

#include "app/LibSpecKeys.h"
#include "foundation/Md5.h"
#include "platform/ArchiveTool.h"
#include "platform/Locations.h"
#include "platform/SystemFiles.h"
#include "settings/ProgramKey.h"

namespace {

QString joined(const QString& folder, const QString& name)
{
    return name.isEmpty() ? folder : folder + u'/' + name;
}

QString versionFolder(const QString& name)
{
    return GetWorkingDir() + QStringLiteral("/Exe/") + ProgramVersionText() + u'/' + name;
}

} // namespace

QString GetInstallDir()
{
    return platform::installDir();
}

QString GetWorkingDir()
{
    static const QString folder = platform::workingDir();
    return folder;
}

QString GetRegistryKey()
{
    static const QString key = ProgramRegistryKey();
    return key;
}

QString GetTempDir(const QString& name)
{
    static const QString temp = GetWorkingDir() + QStringLiteral("/Temp");
    return joined(temp, name);
}

QString GetStorageDir()
{
    static const QString storage = GetWorkingDir() + QStringLiteral("/Storage");
    return storage;
}

QString GetCacheDir(const QString& name)
{
    return joined(GetWorkingDir() + QStringLiteral("/Cache"), name);
}

QString Get7zExePath()
{
    return platform::archiveToolPath();
}

QString GetInstallMarkerPath()
{
    return GetInstallDir() + QStringLiteral("/Zentrovo.installed");
}

QString GetMisc0LibPath()
{
    return GetInstallDir() + QStringLiteral("/Misc0x32.lib");
}

QString GetMisc1LibPath()
{
    return GetInstallDir() + QStringLiteral("/Misc1.lib");
}

QString ThemesLibPath()
{
    return GetInstallDir() + QStringLiteral("/Themes.lib");
}

QString GetExtraLibArchivePath()
{
    return GetInstallDir() + QStringLiteral("/Extra_x32.lib");
}

QString GetMisc1Dir()
{
    return versionFolder(QStringLiteral("Misc1"));
}

QString ThemesFolder()
{
    return versionFolder(QStringLiteral("Themes"));
}

QString GetHeifDllFolder()
{
    return versionFolder(QStringLiteral("Misc0/x32"));
}

QString GetExtraLibFolder()
{
    return versionFolder(QStringLiteral("Extra/x32/w7+"));
}

QString GetStartFilePath()
{
    return platform::systemFilePath(QStringLiteral("/etc/ztv.ini"));
}

QString GetStartFileSection()
{
    TMd5* md5 = nullptr;
    Md5Create(md5);
    const QByteArray digest =
        Md5DigestText(md5, ProgramVersionText() + QString::fromLatin1(kStartFileSalt));
    Md5Free(md5);
    return QString::fromLatin1(digest.left(6)).toUpper();
}
