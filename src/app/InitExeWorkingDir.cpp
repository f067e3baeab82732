#include "app/InitExeWorkingDir.h"

#include "app/InitExeSequence.h"
#include "app/LibSpec.h"
#include "app/StartLog.h"
#include "app/StartMessages.h"
#include "foundation/LibGenFileOps.h"
#include "foundation/LibGenFolderTrees.h"
#include "foundation/LibGenFolders.h"
#include "foundation/LibGenPaths.h"
#include "platform/FileFacts.h"
#include "platform/Registry.h"
#include "settings/ProgramKey.h"
#include "settings/Sregistry.h"

bool bFreshInstall = false;

uint64_t GetUninstallerTime()
{
    platform::FileFacts facts;
    if (platform::readFileFacts(GetInstallMarkerPath(), facts, true) != 0 || facts.isDirectory)
        return 0;
    return facts.lastWriteTime;
}

void TestFreshInstall()
{
    const uint64_t installed = GetUninstallerTime();
    if (installed == 0) {
        bFreshInstall = false;
        return;
    }
    Registry registry(Registry::Access::Read);
    bFreshInstall = true;
    if (registry.openKey(ProgramSubKey(QStringLiteral("Misc")), false)
        && registry.valueExists(QStringLiteral("InstallTS"))) {
        try {
            bFreshInstall = uint64_t(registry.readInt64(QStringLiteral("InstallTS"))) != installed;
        } catch (const RegistryError&) {
            // A value of another type says nothing of this installation.
        }
    }
}

uint32_t DeleteWorkingDirKeepingStorage()
{
    const QString working = GetWorkingDir();
    // The user's files may lie in Storage (also when it is a link), and this
    // run's single-instance lock lies here: they stay, and so does the
    // working folder around them.
    QStringList kept;
    for (const QString& path : {GetStorageDir(), SingleInstanceLockPath()}) {
        platform::FileFacts facts;
        if (path.startsWith(working + u'/') && platform::readFileFacts(path, facts, false) == 0)
            kept.append(path);
    }
    if (kept.isEmpty()) {
        const uint32_t error = DeleteFolderTree(working, false);
        return error == 3 ? 0 : error;
    }
    QStringList files;
    QStringList folders;
    ListFolder(working, &files, &folders, 0, QStringLiteral("*.*"));
    for (const QString& folder : folders)
        if (!kept.contains(folder))
            if (const uint32_t error = DeleteFolderTree(folder, false))
                return error;
    for (const QString& file : files)
        if (!kept.contains(file))
            if (const uint32_t error = DeleteFileLong(file))
                return error;
    return 0;
}

uint32_t ClearFreshInstall()
{
    if (const uint32_t error = DeleteWorkingDirKeepingStorage())
        return error;
    DeleteFolderTree(GetExtraLibFolder(), false);
    DeleteRegistryKey();
    return 0;
}

bool CreateWorkingDir()
{
    const QString path = GetWorkingDir();
    const uint32_t error = ForceFolder(path);
    if (error == 0)
        return false;
    StartMessages().ShowMsgDlg(QStringLiteral("The folder \"") + path + QStringLiteral("\" cannot be created.\r\nError=")
                                   + QString::number(error) + QStringLiteral("\r\n\r\nDeeper existing path: \"")
                                   + NearestExistingFolder(path) + u'"',
                               MsgError);
    return true;
}

int32_t PrepareWorkingDirectoryStep2()
{
    const QString temp = GetTempDir();
    DeleteFolderTree(temp, false);
    if (const uint32_t error = ForceFolder(temp)) {
        START_LOG("InitExe", "PrepareWorkingDirectoryStep2", QStringLiteral("Cannot create folder"), LOG_ERROR, temp,
                  int32_t(error));
        // The run ends here: whoever started it is told why, not the log alone.
        StartMessages().ShowMsgDlg(QStringLiteral("The folder \"") + temp + QStringLiteral("\" cannot be created.\r\nError=")
                                       + QString::number(error),
                                   MsgError);
        return 1;
    }
    CreateAllCacheDirectories();
    return 0;
}

int32_t CreateAllCacheDirectories()
{
    const QString names[] = {QString(),
                             QStringLiteral("THUMB"),
                             QStringLiteral("THUMB/Image"),
                             QStringLiteral("THUMB/Video"),
                             QStringLiteral("THUMB/Audio"),
                             QStringLiteral("WPD"),
                             QStringLiteral("ZIP"),
                             QStringLiteral("Player")};
    for (const QString& name : names) {
        const QString folder = GetCacheDir(name);
        if (const uint32_t error = ForceFolder(folder)) {
            START_LOG("InitExe", "CreateAllCacheDirectories", QStringLiteral("Cannot create cache folder"),
                      LOG_WARNING, folder, int32_t(error));
            return 1;
        }
        if (name.startsWith(QStringLiteral("THUMB/")))
            CreateHexSubFolders(folder, 2);
    }
    return 0;
}

int32_t CreateHexSubFolders(const QString& folder, int32_t digits)
{
    const int32_t count = 1 << (4 * digits);
    int32_t made = 0;
    for (int32_t i = 0; i < count; ++i)
        if (ForceFolder(folder + u'/' + QStringLiteral("%1").arg(i, digits, 16, QLatin1Char('0')).toUpper()) == 0)
            ++made;
    return made == count ? 0 : 1;
}
