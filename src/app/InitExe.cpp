#include "app/InitExe.h"

#include "app/Http.h"
#include "app/InitExeLogReport.h"
#include "app/InitExeServices.h"
#include "app/InitExeStartFile.h"
#include "app/LibSpec.h"
#include "app/PartialFilesLog.h"
#include "app/StartLog.h"
#include "foundation/LibGenFolders.h"
#include "foundation/LibGenPaths.h"
#include "foundation/Logs.h"
#include "foundation/MemLeak.h"
#include "foundation/Stringsbank.h"
#include "locations/NetworkServers.h"
#include "platform/FileFacts.h"
#include "platform/InstanceLock.h"
#include "platform/ProgramThread.h"
#include "settings/Settings.h"
#include "settings/SettingsComputedDefaults.h"
#include "settings/StepLog.h"
#include "sysinfo/SysinfoMemory.h"
#include "sysinfo/SysinfoProduct.h"
#include "ui/look/Themes.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <utility>

TAppContext* AppContext = nullptr;

namespace {

uint64_t systemTimeAsFileTime()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds);
    return platform::fileTimeFromUnix(seconds.count(), uint32_t(nanoseconds.count()));
}

// How long shutdown waits for the discovery's threads after the abort: one
// connect time-out and one name lookup (the resolver's own time-out).
constexpr int32_t kNameLookupWaitMs = 5000;
// How long shutdown then waits for the program's other threads (an
// abandoned viewer worker, a timer freeing itself, a job): each ends within
// one job of its own.
constexpr auto kProgramThreadsWait = std::chrono::seconds(5);

// Joins every thread let go, so that none is still on its way out when the
// process ends; one still running after the wait is logged and left.
void joinThreadsLetGo()
{
    const std::vector<std::string> running = platform::awaitProgramThreads(kProgramThreadsWait);
    if (running.empty())
        return;
    QStringList names;
    for (const std::string& name : running)
        names.append(QString::fromStdString(name));
    ZT_LOG_AT(QStringLiteral("InitExe"), QStringLiteral("ShutdownAppContext"),
              QStringLiteral("Threads still running at the end"), LOG_WARNING,
              QStringLiteral("Threads=") + names.join(QStringLiteral(", ")), -1);
}

} // namespace

TAppContext::TAppContext()
    : StartTime(systemTimeAsFileTime())
{
}

TAppContext::~TAppContext() = default;

TLogStartKeys StartFileLogKeys()
{
    const TStartFileParams& params = StartFileParams();
    return TLogStartKeys{params.LogLevel, params.LogNoCrypt};
}

void PrepareLogsStep1(const TAppContext& app, const TLogStartKeys& keys)
{
    TLogsHeaderSource header;
    header.startTime = app.StartTime;
    header.productText = [] { return GetProductText(1, true, QStringLiteral(" "), 3, true); };
    header.memoryReport = [] { return GetMemoryStatusText(); };
    const int32_t levelIndex = keys.LogLevel >= 0 && keys.LogLevel <= 3 ? keys.LogLevel : 2;
    // The report walks the folders before the log exists, as the log's own
    // first lines come before it.
    const QString report = StartUpReport();
    gLogs.store(new TLogs(levelIndex, !keys.LogNoCrypt, GetWorkingDir(), std::move(header)),
                std::memory_order_release);
    START_LOG("InitExe", "PrepareLogsStep1", QStringLiteral("End Step %1").arg(CurrentStepNumber()), LOG_INIT, report,
              -1);
    WriteWaitingPartialFileRemovals();
}

void PrepareLogsStep2()
{
    const QString root = ThemesFolder();
    // The stored name is one of the themes' folder names, never a path to
    // list: anything else gives way to the default theme for good.
    const QString name = KnownThemeName(root, Settings.Theme.get(), DefaultThemeName());
    if (name != Settings.Theme.get())
        Settings.Theme.set(name);
    QStringList files;
    ListFolder(root + u'/' + name, &files, nullptr, -1, QStringLiteral("*.*"));
    ReplaceListItemsPrefix(files, int(root.size()) + 1, QStringLiteral("\u2026"));
    QString listing;
    for (const QString& file : files)
        listing += file + QStringLiteral("\r\n");
    START_LOG("InitExe", "PrepareLogsStep2", QStringLiteral("End Step %1").arg(CurrentStepNumber()), LOG_INIT,
              QStringLiteral("Current theme: ") + name + QStringLiteral("\r\nThemes dir: ") + root
                  + QStringLiteral("\r\n") + listing,
              -1);
}

void PrepareNetServStep1()
{
    TLogStep step(QStringLiteral("InitExe"), __LINE__, QStringLiteral("PrepareNetServStep1"));
    TNetServSettings settings = NetServSettings();
    settings.bSet = 1;
    SetNetworkServers(TNetworkServers::Create(settings, SystemDiscoveryMethods()));
}

void ShutdownAppContext(TAppContext& app)
{
    // Its hook comes with the scan services: a start that ended before
    // them has nothing to end, and nothing to log about it.
    if (const std::function<void()>& shutdown = StartUpHooks().MFShutdownIfStarted)
        shutdown();
    delete std::exchange(gHttpRequest, nullptr);
    if (gMemLeak)
        gMemLeak->Dump(true);
    delete std::exchange(gStringsBank, nullptr);
    // The discovery's threads log: the stopped ones get their last probe's
    // time to end before the logger goes.
    if (const std::shared_ptr<TNetworkServers> servers = NetworkServers()) {
        servers->AbortDiscovery();
        const TNetServSettings& settings = servers->Settings();
        servers->WaitForThreads(std::max(settings.TimeoutMin, settings.TimeoutMax) + kNameLookupWaitMs);
    }
    joinThreadsLetGo();
    // Nobody may reach the logger once its destruction begins.
    delete gLogs.exchange(nullptr, std::memory_order_acq_rel);
    SetNetworkServers(nullptr);
    app.MutexHandle.reset();
    delete std::exchange(gMemLeak, nullptr);
}
