#include "ui/main/lifecycle/MainFirstShow.h"

#include "foundation/Logs.h"
#include "foundation/LibGenMessages.h"
#include "foundation/Timerex.h"
#include "settings/Settings.h"
#include "settings/SettingsNetServ.h"
#include "settings/SettingsWebService.h"
#include "settings/StepLog.h"
#include "sysinfo/SysinfoComputerReport.h"
#include "ui/main/Main.h"
#include "ui/main/scans/MainMessages.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <algorithm>
#include <limits>

namespace {

const QString kModule = QStringLiteral("Main");

// The first tick waits for the window to settle.
constexpr int32_t kFirstTickMs = 4000;

} // namespace

TDiscoveryClock& DiscoveryClock()
{
    static TDiscoveryClock clock;
    return clock;
}

TDiscoveryTickPlan DiscoveryTickPlan()
{
    TDiscoveryTickPlan plan;
    if (ReadSetting(Settings.ScanOnStart) != 0)
        plan.FirstTickMs = kFirstTickMs;
    plan.PeriodMs = DiscoveryPeriodMs();
    return plan;
}

QString Ready4ReleaseText(bool startFileFound, bool startFileValid, bool debugMode, bool verboseMode)
{
    QString text;
    if (startFileFound)
        text += startFileValid ? QStringLiteral("<ztv.ini file present (And valid)> ")
                               : QStringLiteral("<ztv.ini file present (but invalid!!!)> ");
    if (debugMode)
        text += QStringLiteral("<Debug mode enabled> ");
    if (verboseMode)
        text += QStringLiteral("<Verbose mode enabled> ");
    // The code-signature test does not apply here: no unsigned list.
    return text;
}

void PrepareLogsStep3(TfMain& form, const QString& thumbCacheReport)
{
    TLogStep step(kModule, __LINE__, QStringLiteral("PrepareLogsStep3"));
    if (TLogs* logs = gLogs.load(std::memory_order_acquire))
        logs->SetWindowHandle(form.Handle());
    QString report;
    GetComputerReport(report);
    ZT_LOG_AT(kModule, QStringLiteral("PrepareLogsStep3"), QStringLiteral("Computer"), LOG_INIT,
              report + QStringLiteral("\r\n"));
    ZT_LOG_AT(kModule, QStringLiteral("PrepareLogsStep3"), QStringLiteral("Thumbnail windows cache"), LOG_INIT,
              thumbCacheReport);
}

void ConfigIssues(TfMain& form)
{
    const auto* memo = form.Control<QPlainTextEdit>(QStringLiteral("mConfigIssues"));
    const QString issues = memo ? memo->toPlainText() : QString();
    // Only an issue found is worth a warning.
    ZT_LOG_AT(kModule, QStringLiteral("ConfigIssues"), QStringLiteral("Configuration Issues"),
              issues.isEmpty() ? LOG_INFO : LOG_WARNING,
              issues.isEmpty() ? QStringLiteral("No issues detected") : QStringLiteral("\r\n") + issues);
}

void AddConfigIssue(TfMain& form, const QString& issue, const QString& remedy)
{
    if (auto* memo = form.Control<QPlainTextEdit>(QStringLiteral("mConfigIssues"))) {
        memo->appendPlainText(issue);
        memo->appendPlainText(remedy);
        memo->appendPlainText(QString());
    }
    if (auto* box = form.Control<QWidget>(QStringLiteral("gbConfigIssues")))
        box->setVisible(true);
}

void ShowReady4ReleaseText(TfMain& form, bool startFileFound, bool startFileValid)
{
    const TLogs* logs = gLogs.load(std::memory_order_acquire);
    const QString text =
        Ready4ReleaseText(startFileFound, startFileValid, form.bDebugMode, logs && logs->LevelIndex() == 3);
    if (text.isEmpty())
        return;
    if (auto* label = form.Control<QLabel>(QStringLiteral("lReady4Release"))) {
        label->setText(text);
        label->setVisible(true);
    }
}

void TfMain::FormActivate(QObject*)
{
    if (!AutomaticServiceContactOn() || bFirstActivationDone)
        return;
    bFirstActivationDone = true;
    Outside().CheckNewVersion(false);
    Outside().StatNewZtvInstall(false);
    PrepareNetServStep2();
}

void TfMain::PrepareNetServStep2()
{
    TLogStep step(kModule, __LINE__, QStringLiteral("PrepareNetServStep2"));
    const TDiscoveryTickPlan plan = DiscoveryTickPlan();
    const TDiscoveryClock& clock = DiscoveryClock();
    if (plan.FirstTickMs >= 0) {
        if (clock.Once)
            clock.Once(Handle(), WM_NetworkDiscoveryTick, plan.FirstTickMs);
        else
            PostMessageDelayed(Handle(), WM_NetworkDiscoveryTick, 0, 0, plan.FirstTickMs);
    }
    if (plan.PeriodMs > 0 && !TimerExNetwork) {
        if (clock.Periodic) {
            TimerExNetwork = clock.Periodic(Handle(), WM_NetworkDiscoveryTick, plan.PeriodMs);
            return;
        }
        // The timer counts in 32 bits: a longer period waits its longest.
        const auto period = int32_t(std::min<int64_t>(plan.PeriodMs, std::numeric_limits<int32_t>::max()));
        TimerExNetwork = new TTimerEx(TTimerEx::ModePeriodic, period, true);
        TimerExNetwork->SetTargetWindow(Handle(), WM_NetworkDiscoveryTick, 0, 0);
        TimerExNetwork->Start();
    }
}
