#include "app/InitExe.h"
#include "app/InitExeCommandLine.h"
#include "app/InitExeScanServices.h"
#include "app/InitExeStartFile.h"
#include "app/InitExeWorkingDir.h"
#include "app/LibSpec.h"
#include "app/LibSpecPackages.h"
#include "app/StartMessages.h"
#include "app/StartMessagesDialog.h"
#include "decode/AVcodecLibraries.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "platform/OpenFileLimit.h"
#include "settings/SettingsComputedDefaults.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/Themes.h"
#include "ui/look/ThemesParsers.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <utility>

namespace {

// The start-up's first steps, up to the packages. False when the start must
// end (the user has been told).
bool startUp(const QStringList& arguments)
{
    ParseCommandLine(arguments);
    // No dialog may wait for a user who is not there.
    SetMsgDlgUnattended(CmdLineParams().Unattended());
    SetInstallTimeSource(&GetUninstallerTime);
    if (!CmdLineParams().Uninstall) {
        TestFreshInstall();
        if (bFreshInstall)
            if (const uint32_t error = ClearFreshInstall()) {
                StartMessages().ShowMessage(QStringLiteral("Error deleting folder: ") + GetWorkingDir()
                                            + QStringLiteral("\r\nError=0x")
                                            + QStringLiteral("%1").arg(error, 8, 16, QLatin1Char('0')).toUpper());
                return false;
            }
    }
    ReadStartFile();
    if (CreateWorkingDir())
        return false;
    PrepareLogsStep1(*AppContext);
    if (CheckInstallRequiredFiles() != 0)
        return false;
    if (TLogs* logs = gLogs.load()) {
        logs->Log(QStringLiteral("InitExe"), __LINE__, QStringLiteral("InitExe"),
                  QStringLiteral("StartFile (") + GetStartFilePath() + u')', LOG_INIT,
                  GetStartFileReport(StartFileParams()));
        logs->Log(QStringLiteral("InitExe"), __LINE__, QStringLiteral("InitExe"),
                  QStringLiteral("Parameters (Command line)"), LOG_INIT, arguments.join(u' '));
    }
    if (PrepareWorkingDirectoryStep2() != 0)
        return false;
    // The look unpacks a theme's own packages with the program's key.
    SetThemesRoot(ThemesFolder());
    SetThemePackageInstaller([](const QString& archive, const QString& destination) {
        return InstallLib(archive, destination);
    });
    // FFmpeg comes from the system's packages: the package step only checks
    // that it loads, and a missing one leaves the media searches off.
    SetFfmpegLibraryCheck([] { return InstallAndLoadLib(); });
    if (InstallLibs() != 0)
        return false;
    InstallScanServices();
    return true;
}

} // namespace

// The program entry. The main window arrives with its own module; until then
// the program runs its first start-up steps and ends cleanly.
int main(int argc, char** argv)
{
    // Before any thread or descriptor: deep trees and many hashing threads
    // must not meet a desktop session's low soft limit.
    platform::raiseOpenFileLimit();
    AppContext = new TAppContext;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentrovo"));
    InitThemeValues();
    // Logical DPI already carries the desktop's scale: nothing is scaled twice.
    if (const QScreen* screen = QApplication::primaryScreen())
        SetScreenScale(float(screen->logicalDotsPerInch() / 96.0));
    TStartMessagesDialog dialogMessages;
    SetStartMessages(&dialogMessages);
    try {
        startUp(QApplication::arguments().mid(1));
    } catch (const ExceptionEx& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.Message));
        ZT_LOG_EXCEPTION(e);
        SetStartMessages(nullptr);
        ShutdownAppContext(*AppContext);
        return 1;
    }
    FreeRessources();
    SetStartMessages(nullptr);
    ShutdownAppContext(*AppContext);
    delete std::exchange(AppContext, nullptr);
    return 0;
}
