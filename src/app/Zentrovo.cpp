#include "app/InitExe.h"
#include "app/InitExeCommandLine.h"
#include "app/InitExeSequence.h"
#include "app/InitExeStartFile.h"
#include "app/InitExeWorkingDir.h"
#include "app/InterruptedRun.h"
#include "app/LibSpec.h"
#include "app/LibSpecPackages.h"
#include "app/SettingsSaveFailure.h"
#include "app/StartMessages.h"
#include "app/StartMessagesDialog.h"
#include "app/WebService.h"
#include "app/ZentrovoApplication.h"
#include "app/ZentrovoFatalError.h"
#include "db/DBLiteDesc.h"
#include "foundation/Logs.h"
#include "decode/AVcodecLibraries.h"
#include "platform/FileNames.h"
#include "platform/OpenFileLimit.h"
#include "platform/RuntimeFolderDuringStart.h"
#include "platform/TerminationSignals.h"
#include "settings/Lang.h"
#include "settings/SettingsStore.h"
#include "ui/look/Container.h"
#include "ui/look/ThemeValues.h"
#include "ui/main/Main.h"
#include "ui/main/folders/MainClouds.h"
#include "ui/main/profiles/MainControlsSettings.h"
#include "ui/main/profiles/MainProfiles.h"
#include "ui/main/lifecycle/MainCrashReport.h"
#include "ui/main/config/MainDefaultConfiguration.h"
#include "ui/main/lifecycle/MainFirstShow.h"
#include "ui/main/folders/MainLocationWindow.h"
#include "ui/main/look/MainLooks.h"
#include "ui/main/look/MainMediaPlayer.h"
#include "ui/main/lifecycle/MainProgramPlaces.h"
#include "ui/main/form/MainTexts.h"
#include "ui/main/look/MainThemeRefresh.h"
#include "ui/main/lifecycle/MainCreateHooks.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace {

TMainStartOptions mainStartOptions()
{
    return TMainStartOptions{CmdLineParams().WindowState, StartFileParams().DebugMode, StartFileParams().CrashMode,
                             CmdLineParams().Profile, CmdLineParams().AutoStart};
}

// What the main window's teardown frees of the start-up's objects, once the
// window is gone: the cache database (its opening threads joined), the
// language object and the FFmpeg libraries.
void freeWindowServices()
{
    delete gDBLiteTableSet.exchange(nullptr, std::memory_order_acq_rel);
    SetLang(nullptr);
    FreeRessources();
}

// An end asked for by a signal before the window was made: what the start
// made is closed as at a normal end, so that the log is archived and the
// lock freed. A run nobody watches ends with the code of an interrupted one.
int endAskedDuringStart(int exitCode)
{
    if (CmdLineParams().Unattended())
        exitCode = platform::interruptedExitCode();
    SetStartMessages(nullptr);
    if (gLogs.load(std::memory_order_acquire))
        ZT_LOG_AT(QStringLiteral("Zentrovo"), QStringLiteral("wWinMain"),
                  QStringLiteral("End asked for during the start-up"), LOG_INIT);
    std::fprintf(stderr, "Zentrovo was asked to end during its start; nothing is searched.\n");
    freeWindowServices();
    ShutdownAppContext(*AppContext);
    delete std::exchange(AppContext, nullptr);
    return exitCode;
}

// What the application object left of the command line, read by the bytes:
// an export's path below a home whose name is no UTF-8 must name that very
// folder, which the application's own list of texts cannot spell.
QStringList commandLineArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(platform::nameFromBytes(argv[i]));
    return arguments;
}

} // namespace

// The program entry: the start-up sequence, the image data module and the
// main window, the message loop, the settings written back, the shutdown.
int main(int argc, char** argv)
{
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "Zentrovo needs a graphical display, and none is set (DISPLAY, WAYLAND_DISPLAY or "
                             "QT_QPA_PLATFORM).\n");
        return 1;
    }
    // Before any thread or descriptor: deep trees and many hashing threads
    // must not meet a desktop session's low soft limit.
    platform::raiseOpenFileLimit();
    AppContext = new TAppContext;
    auto runtimeFolderForQt = std::make_unique<platform::RuntimeFolderDuringStart>();
    TZentrovoApplication application(argc, argv);
    runtimeFolderForQt.reset();
    // An end asked for during the start closes the window once the loop runs.
    application.CloseOnTerminationSignals();
    InitThemeValues();
    TStartMessagesDialog dialogMessages;
    SetStartMessages(&dialogMessages);
    // FFmpeg comes from the system's packages: the package step only checks
    // that it loads, and a missing one leaves the media searches off.
    SetFfmpegLibraryCheck([] { return InstallAndLoadLib(); });
    std::unique_ptr<TfMain> window;
    int exitCode = 0;
    try {
        if (const TInitOutcome outcome = InitExe(*AppContext, commandLineArguments(argc, argv));
            outcome != TInitOutcome::Run) {
            if (outcome == TInitOutcome::EndAsked)
                return endAskedDuringStart(0);
            // A failure whose message the end closed.
            if (outcome == TInitOutcome::Failed && platform::terminationRequested())
                return endAskedDuringStart(1);
            // A refused start ends here; what it made goes with the process.
            SetStartMessages(nullptr);
            if (outcome == TInitOutcome::EndAsMeant)
                return 0;
            // The log may not even have been written, and nobody reads an
            // unattended run's: the one line says why the start failed.
            // A step that failed with its own line has said it already.
            const QString why = dialogMessages.LastError();
            if (why.isEmpty())
                return 1;
            if (CmdLineParams().Unattended())
                std::fprintf(stderr, "Zentrovo could not start; nothing is searched: %s\n", qUtf8Printable(why));
            else
                std::fprintf(stderr, "Zentrovo could not start: %s\n", qUtf8Printable(why));
            return 1;
        }
        fMain = nullptr;
        new TdmContainer(&application);
        // Clearing the cache from the window makes the start-up's folders again.
        MainCreateHooks().CreateAllCacheDirectories = [](TfMain&) { CreateAllCacheDirectories(); };
        MainCreateHooks().RegistryLoadStep2 = [](TfMain& form) { RegistryLoadStep2(form); };
        MainCreateHooks().ManageCrashFiles = [](TfMain& form) { ManageCrashFiles(form); };
        MainCreateHooks().PrepareWorkingDirectoryStep3 = [](TfMain& form) { PrepareWorkingDirectoryStep3(form); };
        MainCreateHooks().Clouds = [](TfMain& form) { return MakeMainClouds(form); };
        MainCreateHooks().LocationView = [](TfMain& form) { return MakeMainLocationView(form); };
        MainCreateHooks().DefaultConfiguration = [](TfMain& form) { DefaultConfiguration(form); };
        MainCreateHooks().ThemeFonts = [](TfMain& form) { return MakeMainTheme(form); };
        MainCreateHooks().ThemesInit = [](TfMain& form) { ThemesInit(form); };
        MainCreateHooks().ApplyThemeAndTexts = [](TfMain& form) { ApplyThemeAndTexts(form, false); };
        MainCreateHooks().MediaPlayer = [](TfMain& form) { return MakeMainMediaPlayer(form); };
        MainCreateHooks().PrepareLogsStep3 = [](TfMain& form) { PrepareLogsStep3(form, ThumbCacheReport()); };
        MainCreateHooks().ConfigIssues = [](TfMain& form) { ConfigIssues(form); };
        MainCreateHooks().CheckReady4Release = [](TfMain& form) {
            ShowReady4ReleaseText(form, StartFileParams().StartFileFound, StartFileParams().ValidSection);
        };
        MainCreateHooks().ApplyMainLooks = [](TfMain& form) { ApplyMainLooks(form); };
        MainCreateHooks().SetMainTexts = [](TfMain& form) { SetMainTexts(form); };
        MainProgramPlaces().WebSiteUrl = [](bool withPage, bool withTag) { return GetWebSiteUrl(withPage, withTag); };
        MainProgramPlaces().Misc1Dir = [] { return GetMisc1Dir(); };
        MainProgramPlaces().HelpPageUrl = [](bool withTag) { return GetHelpPageUrl(withTag); };
        MainProgramPlaces().HowToPageUrl = [](bool withTag) { return GetHowToPageUrl(withTag); };
        MainProgramPlaces().VideoPageUrl = [](const QString& address) { return GetVideoPageUrl(address); };
        ConnectMainWebService();
        window = std::make_unique<TfMain>(mainStartOptions());
        // The main window's close ends the run. Qt's own end at the last
        // window's close does not come while a search's progress window is
        // still up, and that window goes only after the close; nor is it
        // asked through quit(), which any window may refuse: the accepted
        // close has decided.
        QObject::connect(
            window.get(), &TfMain::CloseAccepted, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        CmdLineParams().bProfileNotFound = window->Profiles().bProfileNotFound ? 1 : 0;
        window->show();
        // An end asked for while the window was made is carried out as soon
        // as the loop runs.
        if (platform::terminationRequested())
            QMetaObject::invokeMethod(window.get(), [form = window.get()] { form->CloseForTermination(); },
                                      Qt::QueuedConnection);
        // An unattended run whose search could not start ends with a failure code.
        // The window saves its own controls when its close is accepted.
        exitCode = QApplication::exec();
        RegistrySaveStep1();
    } catch (...) {
        const QString message = LogEntryException(QStringLiteral("wWinMain"));
        // An end asked for meanwhile (from the step's own message, say) is
        // not kept waiting by one more box.
        if (window || !platform::terminationRequested())
            ShowFatalErrorBox(message);
        // The box's words as its one line: the run may have no log, and
        // nobody reads an unattended run's.
        // A step that said why on its own line has said it already.
        if (!dialogMessages.LastError().isEmpty() && !StartFailureToldOnStderr())
            std::fprintf(stderr, "Zentrovo: %s\n", qUtf8Printable(dialogMessages.LastError()));
        // Ended from the box: what the start made is closed as at an end.
        if (!window && platform::terminationRequested())
            return endAskedDuringStart(1);
        exitCode = 1;
    }
    SetStartMessages(nullptr);
    // Without a window the shutdown never runs: the process's end reclaims
    // the services, and the log keeps no end line.
    if (!window)
        return exitCode;
    // The window's end lets its searches end, and a search that had ended
    // just before runs its exports then.
    window.reset();
    // A signal that cut the run's work short must not look like success to
    // the script or the session that ended it.
    if (const int interrupted = exitCode == 0 ? InterruptedRunExitCode() : 0; interrupted != 0) {
        exitCode = interrupted;
    } else {
        // A watched run's box about its settings is one of the start's own
        // dialogs, shown after the window has gone.
        SetStartMessages(&dialogMessages);
        exitCode = SettingsSaveExitCode(exitCode);
        SetStartMessages(nullptr);
    }
    freeWindowServices();
    ShutdownAppContext(*AppContext);
    delete std::exchange(AppContext, nullptr);
    return exitCode;
}
