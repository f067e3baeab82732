#include "app/InitExeLogReport.h"

#include "app/InitExeWorkingDir.h"
#include "app/LibSpec.h"
#include "foundation/LibGenFileInfo.h"
#include "foundation/LibGenFolders.h"
#include "foundation/LibGenPaths.h"
#include "settings/ProgramKey.h"
#include "sysinfo/SysinfoEdition.h"
#include "sysinfo/SysinfoUser.h"

#include <algorithm>

namespace {

constexpr char kBuildDate[] = "2026/06/07";

QString applicationText()
{
    QString text = QStringLiteral("Zentrovo Version:") + ProgramVersionText() + QStringLiteral("  (")
        + QString::number(int(sizeof(void*) * 8)) + QStringLiteral(" bits) Date:") + QString::fromLatin1(kBuildDate)
        + QStringLiteral("\r\n");
    text += bFreshInstall
        ? QStringLiteral("Fresh Install Detected\t= true. WorkingDirectory and registry have been deleted.\r\n")
        : QStringLiteral("Fresh Install Detected\t= false\r\n");
    return text;
}

QString computerText()
{
    QString edition;
    GetWindowsEditionText(edition);
    QString installDate;
    GetWindowsInstallDate(&installDate);
    return edition + QStringLiteral("\r\n\"") + GetUserAccountName()
        + (IsUserAnAdmin() ? QStringLiteral("\" account is an administrator or run as administrator.\r\n")
                           : QStringLiteral("\" account is an user.\r\n"))
        + QStringLiteral("Windows install Date:") + installDate + QStringLiteral("\r\n");
}

QString foldersText()
{
    const QString install = GetInstallDir();
    const QString working = GetWorkingDir();
    const QString cache = GetCacheDir();
    const QString themes = ThemesFolder();
    QString text = QStringLiteral("InstallDir=") + install + QStringLiteral("\r\nWorkingDir=") + working
        + QStringLiteral("\r\nAvcodecDir=") + GetExtraLibFolder() + QStringLiteral("\r\nRegistryKey=")
        + GetRegistryKey() + QStringLiteral("\r\n\r\n");
    text += QStringLiteral("InstallDirContent (") + install + QStringLiteral("):\r\n") + FolderListing(install)
        + QStringLiteral("\r\n");
    text += QStringLiteral("WorkingDirContent (") + working + QStringLiteral("):\r\n")
        + FolderListing(working, {cache, themes}) + QStringLiteral("\r\n");
    text += QStringLiteral("<The contents of the current theme folder will be listed later in PrepareLogsStep2().>");
    text += QStringLiteral("\r\nForbidden Folder (Not scanned):\r\n\t- ") + cache + QStringLiteral("\r\n\t- ") + themes
        + QStringLiteral("\r\n\r\n");
    text += QStringLiteral("AvCodecDefaultDirContent (") + GetExtraLibFolder() + QStringLiteral("):\r\n")
        + FolderListing(GetExtraLibFolder()) + QStringLiteral("\r\n");
    QStringList profileFolders;
    const QString profile = GetUserProfilePath();
    ListFolder(profile, nullptr, &profileFolders, 0, QStringLiteral("*.*"));
    text += QStringLiteral("Users\\<UserAccount> (") + profile + QStringLiteral("):\r\n");
    for (const QString& folder : profileFolders)
        text += folder + QStringLiteral("\r\n");
    return text + QStringLiteral("\r\n");
}

} // namespace

QString FolderListing(const QString& folder, const QStringList& skip)
{
    QStringList sortedSkip = skip;
    std::sort(sortedSkip.begin(), sortedSkip.end());
    QStringList files;
    ListFolder(folder, &files, nullptr, -1, QStringLiteral("*.*"), &sortedSkip);
    AppendFileSizes(files, QStringLiteral("\t"));
    ReplaceListItemsPrefix(files, int(folder.size()) + 1, QStringLiteral("\u2026"));
    QString text;
    for (const QString& line : files)
        text += line + QStringLiteral("\r\n");
    return text;
}

QString StartUpReport()
{
    return QStringLiteral("ApplicationInfo:\r\n") + applicationText() + QStringLiteral("\r\nComputerInfo (Lite):\r\n")
        + computerText() + QStringLiteral("\r\nMainDirectories:\r\n") + foldersText();
}
