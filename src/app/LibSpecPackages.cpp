#include "app/LibSpecPackages.h"

#include "app/LibSpec.h"
#include "app/LibSpecKeys.h"
#include "app/StartLog.h"
#include "app/StartMessages.h"
#include "foundation/CharCryptBuffers.h"
#include "foundation/LibGenFileOps.h"
#include "foundation/LibGenFolderTrees.h"
#include "foundation/LibGenFolders.h"
#include "locations/ZipRunner.h"
#include "platform/ChildProcess.h"
#include "platform/OwnFiles.h"
#include "settings/LangDefault.h"
#include "settings/StepLog.h"

#include <QRandomGenerator>

#include <mutex>

namespace {

std::mutex gHooksMutex;
TSystemLibraryCheck gFfmpegCheck;
TSystemLibraryCheck gHeifCheck;

void askHook(const TSystemLibraryCheck& slot, const char* name)
{
    TSystemLibraryCheck check;
    {
        std::lock_guard lock(gHooksMutex);
        check = slot;
    }
    // A missing library turns its media features off; the hook has logged
    // why, and the start goes on.
    if (check)
        check();
    else
        START_LOG("LibSpec", "InstallLibs", QString::fromLatin1(name) + QStringLiteral(": not available"), LOG_INIT,
                  QString(), -1);
}

QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString stagingOf(const QString& destination)
{
    return destination + QStringLiteral(".partial");
}

// Moves every file of the staging folder to the same place in the
// destination, replacing what is there: 0 or the first error.
uint32_t mergeInto(const QString& staging, const QString& destination)
{
    QStringList files;
    ListFolder(staging, &files, nullptr, -1, QStringLiteral("*.*"));
    for (const QString& file : files) {
        const QString target = destination + file.mid(staging.size());
        if (const uint32_t error = ForceFolder(target.left(target.lastIndexOf(u'/'))))
            return error;
        if (const uint32_t error = platform::renameOwnFileOver(file, target))
            return error;
    }
    return 0;
}

// The staging folder becomes the destination.
uint32_t takePlace(const QString& staging, const QString& destination)
{
    if (IsFolderEmptyOrMissing(destination)) {
        RemoveDirLong(destination);
        if (platform::renameOwnFileOver(staging, destination) == 0)
            return 0;
    }
    return mergeInto(staging, destination);
}

int32_t toolResult(const platform::ChildRun& run)
{
    return run.end == platform::ChildEnd::Exited ? run.exitCode : -1;
}

} // namespace

void SetFfmpegLibraryCheck(TSystemLibraryCheck check)
{
    std::lock_guard lock(gHooksMutex);
    gFfmpegCheck = std::move(check);
}

void SetHeifLibraryCheck(TSystemLibraryCheck check)
{
    std::lock_guard lock(gHooksMutex);
    gHeifCheck = std::move(check);
}

QList<TPackage> ShippedPackages(const QString& installDir)
{
    return {
        {installDir + QStringLiteral("/Lang_x32.lib"), GetLangDllDir()}, // GetLangLibPath() beside the program
        {installDir + QStringLiteral("/Misc1.lib"), GetMisc1Dir()},
        {installDir + QStringLiteral("/Themes.lib"), ThemesFolder()},
    };
}

int32_t CheckInstallRequiredFiles()
{
    return CheckInstallRequiredFilesIn(GetInstallDir(), Get7zExePath());
}

int32_t CheckInstallRequiredFilesIn(const QString& installDir, const QString& toolPath)
{
    const QString hint = platform::fileExists(installDir + QStringLiteral("/Zentrovo.map"))
        ? QStringLiteral("\r\n\r\nRun ZTV in Debug mode first to automatically create the necessary links.")
        : QString();
    QStringList required{toolPath.isEmpty() ? QStringLiteral("7zz") : toolPath};
    for (const TPackage& package : ShippedPackages(installDir))
        required.append(package.Archive);
    for (const QString& path : required) {
        if (path.startsWith(u'/') && platform::fileExists(path))
            continue;
        StartMessages().ShowMsgDlg(QStringLiteral("Missing file:\r\n") + path + hint, MsgError);
        START_LOG("LibSpec", "CheckInstallRequiredFiles", QStringLiteral("Missing file in install folder!"), LOG_ERROR,
                  path, -1);
        return 1;
    }
    return 0;
}

int32_t InstallLibs()
{
    return InstallPackages(ShippedPackages(GetInstallDir()));
}

int32_t InstallPackages(const QList<TPackage>& packages)
{
    TLogStep step(QStringLiteral("LibSpec"), __LINE__, QStringLiteral("InstallLibs"));
    for (qsizetype i = 0; i < packages.size(); ++i) {
        // The HEIF decoder came second, in a package of its own.
        if (i == 1)
            askHook(gHeifCheck, "HEIF library check");
        const TPackage& package = packages[i];
        const QString name = fileNameOf(package.Archive);
        if (!IsFolderEmptyOrMissing(package.Destination)) {
            START_LOG("LibSpec", "InstallLibs", name + QStringLiteral(" already installed"), LOG_INIT,
                      package.Destination, -1);
            continue;
        }
        if (InstallLib(package.Archive, package.Destination) != 0) {
            const QString failure = name + QStringLiteral(" installation failed!");
            StartMessages().ShowMsgDlg(failure, MsgError);
            START_LOG("LibSpec", "InstallLibs", failure, LOG_ERROR, QString(), -1);
            step.Abandon();
            return 1;
        }
        START_LOG("LibSpec", "InstallLibs", name + QStringLiteral(" installation succeed"), LOG_INIT,
                  package.Destination, -1);
    }
    askHook(gFfmpegCheck, "FFmpeg library check");
    return 0;
}

int32_t InstallLib(const QString& archive, const QString& destination)
{
    return InstallLib(archive, destination,
                      QByteArray(reinterpret_cast<const char*>(kPackageXorKey.data()), qsizetype(kPackageXorKey.size())),
                      QString::fromLatin1(kPackagePassword), QString(), QStringLiteral("x"), QString());
}

int32_t InstallLib(const QString& archive, const QString& destination, const QByteArray& key,
                   const QString& password, const QString& switches, const QString& command,
                   const QString& trailing)
{
    const QString detail = archive + QStringLiteral(" => ") + destination;
    const QString temp = GetTempDir() + u'/' + fileNameOf(archive) + u'_'
        + QString::number(QRandomGenerator::global()->bounded(65000)) + QStringLiteral(".tmp");
    const QString staging = stagingOf(destination);

    // What a run that died half-way left behind is no package.
    DeleteFolderTree(staging, false);
    if (ForceFolder(staging) != 0) {
        START_LOG("LibSpec", "InstallLib", QStringLiteral("InstallLib failed! (cannot create destination folder)"),
                  LOG_ERROR, detail, -1);
        return 1;
    }

    int32_t result = 0;
    if (const uint32_t error = CopyFileForcingFolder(archive, temp, false)) {
        START_LOG("LibSpec", "InstallLib", QStringLiteral("InstallLib failed!"), LOG_ERROR, detail, int32_t(error));
        result = 1;
    } else {
        sByteBuffer buffer;
        if (XorFileWithKey(buffer, temp, key) != 0) {
            // The copy is not the archive: the tool is not run on it.
            START_LOG("LibSpec", "InstallLib", QStringLiteral("InstallLib failed!"), LOG_ERROR, detail, -1);
            result = 1;
        }
    }

    if (result == 0) {
        const QString tool = Get7zExePath();
        QStringList arguments{command};
        arguments += switches.split(u' ', Qt::SkipEmptyParts);
        arguments += {QStringLiteral("-o") + staging, QStringLiteral("-p") + password, QStringLiteral("-aoa"),
                      QStringLiteral("-spd"), QStringLiteral("-bd"), QStringLiteral("--"), temp};
        if (!trailing.isEmpty())
            arguments.append(trailing);
        platform::ChildRunOptions options;
        options.environment = {{QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")}};
        const int32_t code = tool.isEmpty() ? -1 : toolResult(platform::runChildWatched(tool, arguments, options));
        if (code != 0) {
            START_LOG("LibSpec", "InstallLib", QStringLiteral("InstallLib failed!"), LOG_ERROR,
                      detail + QStringLiteral("\r\nError=") + QString::number(code) + QStringLiteral("\r\nCommandLine=")
                          + ZipCommandLineText(tool.isEmpty() ? QStringLiteral("7zz") : tool, arguments),
                      -1);
            result = 1;
        } else if (const uint32_t error = takePlace(staging, destination)) {
            START_LOG("LibSpec", "InstallLib", QStringLiteral("InstallLib failed! (cannot fill destination folder)"),
                      LOG_ERROR, detail, int32_t(error));
            result = 1;
        }
    }

    DeleteFolderTree(staging, false);
    DeleteFileLong(temp);
    return result;
}
