#include "app/InitExeSequence.h"

#include "app/Http.h"
#include "app/InitExe.h"
#include "app/InitExeCommandLine.h"
#include "app/InitExeScanServices.h"
#include "app/InitExeScanStart.h"
#include "app/InitExeServices.h"
#include "app/InitExeStartFile.h"
#include "app/InitExeWorkingDir.h"
#include "app/LibSpec.h"
#include "app/LibSpecPackages.h"
#include "app/PartialFilesLog.h"
#include "app/SettingsFileUnreadable.h"
#include "app/SettingsSaveFailure.h"
#include "app/StartLog.h"
#include "app/StartMessages.h"
#include "foundation/LibGenFolderTrees.h"
#include "foundation/MemLeak.h"
#include "foundation/Stringsbank.h"
#include "platform/RegistryStore.h"
#include "platform/TerminationSignals.h"
#include "settings/Settings.h"
#include "settings/SettingsCachePurge.h"
#include "settings/SettingsComputedDefaults.h"
#include "settings/SettingsStore.h"
#include "sysinfo/Getprocaddress.h"
#include "sysinfo/SysinfoInstalledCopies.h"
#include "sysinfo/SysinfoScreen.h"
#include "sysinfo/SysinfoSupportSummary.h"
#include "sysinfo/SysinfoVersion.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/Themes.h"
#include "ui/look/ThemesParsers.h"

#include <QDateTime>

#include <cmath>
#include <cstdio>

namespace {

#define INIT_LOG(message, dump) ZT_LOG_AT(QStringLiteral("InitExe"), QStringLiteral("InitExe"), message, LOG_INIT, dump)

// The fresh-install test and its clean-up; false when the start must stop.
bool clearAfterFreshInstall()
{
    TestFreshInstall();
    if (!bFreshInstall)
        return true;
    const uint32_t error = ClearFreshInstall();
    if (error == 0)
        return true;
    StartMessages().ShowMessage(QStringLiteral("Error deleting folder: ") + GetWorkingDir()
                                + QStringLiteral("\r\nError=0x")
                                + QStringLiteral("%1").arg(error, 8, 16, QLatin1Char('0')).toUpper());
    return false;
}

void reportScale()
{
    const int32_t percent = ScaleFactorOfPrimaryDevice();
    const double scale = GetDpiScale();
    SetScreenScale(float(scale));
    INIT_LOG(QStringLiteral("ScaleFactor"),
             QStringLiteral("Windows Scale Factor=%1%\r\nDPI Scale Factor=%2%  (DPI=%3)")
                 .arg(percent)
                 .arg(QString::number(double(ScreenScale()) * 100.0, 'g', 15))
                 .arg(std::lround(scale * 96.0)));
}

// The packages' step with what it needs first: the look unpacks a theme's
// own packages with the program's key, and FFmpeg comes from the system's
// packages (the step only checks that it loads; a missing one leaves the
// media searches off).
int32_t installPackages()
{
    SetThemesRoot(ThemesFolder());
    SetThemePackageInstaller(
        [](const QString& archive, const QString& destination) { return InstallLib(archive, destination); });
    SetHeifLibraryCheck(&CheckHeifLibrary);
    return InstallLibs();
}

} // namespace

void LoadSettingsForStart()
{
    RegistryLoadStep1();
    Settings.NumStarts.store(ReadSetting(Settings.NumStarts) + 1, std::memory_order_relaxed);
    // The computer report prints the run counters, which live in the settings.
    SetRunCountersSource([] {
        return RunCounters{Settings.NumStarts.load(std::memory_order_relaxed),
                           Settings.NumAppliCr.load(std::memory_order_relaxed),
                           Settings.NumThreadCr.load(std::memory_order_relaxed)};
    });
}

TInitOutcome InitExe(TAppContext& app, const QStringList& arguments)
{
    // A signal's end takes effect at the next step: a step that waited (a
    // message, a file, another process) is never followed by the next one.
    const auto endAsked = [] { return platform::terminationRequested(); };
    // A settings file that cannot be saved is written in the log, not on a
    // standard error that an unattended run keeps for its one line.
    LogRegistryWarnings();
    LogPartialFileRemovals();
    gMemLeak = new TMemLeak;
    ParseCommandLine(arguments);
    const bool uninstall = CmdLineParams().Uninstall;
    // A profile meant to start on its own that cannot be read leaves nothing
    // to start, and nobody to see a window: the run ends before making one.
    if (CmdLineParams().AutoStart && !CmdLineParams().Unreadable.isEmpty()) {
        std::fprintf(stderr, "Zentrovo: %s\n", qUtf8Printable(CmdLineParams().Unreadable));
        return TInitOutcome::Failed;
    }
    // No dialog may wait for a user who is not there.
    SetMsgDlgUnattended(CmdLineParams().Unattended());
    SetInstallTimeSource(&GetUninstallerTime);
    if (CheckSingleInstance(app))
        return CmdLineParams().Unattended() ? TInitOutcome::Failed : TInitOutcome::EndAsMeant;
    if (endAsked())
        return TInitOutcome::EndAsked;
    if (SettingsFileEndsTheStart(platform::RegistryStore::global()))
        return TInitOutcome::Failed;
    if (!uninstall && !clearAfterFreshInstall())
        return TInitOutcome::Failed;
    OSVersionCode.store(GetOSVersionCode(), std::memory_order_relaxed);
    ReadStartFile();
    if (CreateWorkingDir())
        return TInitOutcome::Failed;
    PrepareLogsStep1(app);
    QString packages;
    GetInstalledPackagesText(packages);
    INIT_LOG(QStringLiteral("Installed ZTV packages"), packages);
    if (CheckInstallRequiredFiles() != 0)
        return TInitOutcome::Failed;
    INIT_LOG(QStringLiteral("StartFile (") + GetStartFilePath() + u')', GetStartFileReport(StartFileParams()));
    INIT_LOG(QStringLiteral("Parameters (Command line)"), arguments.join(u' '));
    if (endAsked())
        return TInitOutcome::EndAsked;
    if (PrepareWorkingDirectoryStep2() != 0)
        return TInitOutcome::Failed;
    LoadSettingsForStart();
    if (endAsked())
        return TInitOutcome::EndAsked;
    if (!uninstall) {
        PrepareLogsStep2();
        PrepareNetServStep1();
        reportScale();
    }
    if (installPackages() != 0)
        return TInitOutcome::Failed;
    if (endAsked())
        return TInitOutcome::EndAsked;
    app.PurgeCacheDays = CachePurgeRequest(QDateTime::currentSecsSinceEpoch());
    gStringsBank = new TStringsBank(true);
    PrepareLang();
    if (endAsked())
        return TInitOutcome::EndAsked;
    PrepareDBStep1(app, uninstall);
    gHttpRequest = new THttpRequest(GetWebServiceBaseUrl());
    if (uninstall) {
        DeleteFolderTree(GetExtraLibFolder(), false);
        std::fprintf(stderr, "Zentrovo uninstall run: the media libraries' folder is removed; no window opens.\n");
        return TInitOutcome::EndAsMeant;
    }
    if (endAsked())
        return TInitOutcome::EndAsked;
    StartScanServices();
    return TInitOutcome::Run;
}
