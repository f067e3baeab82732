#include "ui/main/scans/MainMessages.h"

#include "engine/Scan.h"
#include "engine/ScanClock.h"
#include "engine/ScanEnd.h"
#include "engine/ScanEndAutomation.h"
#include "foundation/Crashfiles.h"
#include "foundation/Logs.h"
#include "foundation/MemLeak.h"
#include "foundation/Stringsbank.h"
#include "foundation/Timerex.h"
#include "foundation/widgets/LabeledEdit.h"
#include "settings/Lang.h"
#include "settings/SettingsNetServ.h"
#include "sysinfo/SysinfoMemory.h"
#include "ui/look/MsgDlg.h"
#include "ui/main/Main.h"
#include "ui/main/folders/MainLocationView.h"
#include "ui/main/scans/MainMessageNumbers.h"
#include "ui/main/scans/MainScanStartScans.h"
#include "ui/main/scans/MainScanStart.h"

#include <QAbstractButton>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <utility>

// The messages that worker and timer threads, the scans and the logger post
// to the main window, and what the window does about its scans' states.

namespace {

const QString kModule = QStringLiteral("Main");

// One process, one keep-awake cadence, whichever scan asks.
TKeepAwakeTicks gKeepAwake;

void log(const QString& function, const QString& message, int32_t level, const QString& detail)
{
    ZT_LOG_AT(kModule, function, message, level, detail);
}

bool checked(const TfMain& form, const char* box)
{
    const auto* button = form.findChild<QAbstractButton*>(QLatin1String(box));
    return button && button->isChecked();
}

// The scan of a message, when it is still open: a message may arrive after
// its scan was closed.
TScan* openScan(const TfMain& form, uintptr_t wParam)
{
    TMainScans* scans = form.Scans();
    if (!scans)
        return nullptr;
    for (const auto& scan : scans->List().Scans)
        if (reinterpret_cast<uintptr_t>(scan.get()) == wParam)
            return scan.get();
    return nullptr;
}

// The window's end has begun: its scans are ending while it takes only
// their messages.
bool scansEnding(const TfMain& form)
{
    TMainScans* scans = form.Scans();
    return scans && scans->List().IsEnding();
}

} // namespace

TMainOutside& TfMain::Outside()
{
    if (!m_outside)
        m_outside = std::make_unique<TMainOutsideProgram>(
            this, [this] { return dynamic_cast<TDiskView*>(LocationTree); });
    return *m_outside;
}

void TfMain::SetOutside(std::unique_ptr<TMainOutside> outside)
{
    m_outside = std::move(outside);
}

bool TfMain::IsCloseAccepted() const
{
    return m_closeAccepted;
}

void TfMain::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // While the window ends, only its scans' ends are news: no tip, close or
    // discovery starts then.
    if (scansEnding(*this) && message != ::WM_ScanChangeStatus && message != WM_ScanClose)
        return;
    switch (message) {
    case ::WM_ScanChangeStatus:
        if (TScan* scan = openScan(*this, wParam))
            WM_ScanChangeStatus(*scan, int32_t(lParam));
        break;
    case WM_ScanProgressTick:
        OnScanProgressTick();
        break;
    case WM_ScanClose:
        OnScanClosed(openScan(*this, wParam));
        break;
    case WM_ReleaseStrings:
        if (TMainScans* scans = Scans(); scans && scans->List().Count(true) == 0 && gStringsBank)
            gStringsBank->Clear();
        break;
    case WM_PrepareResult:
        // The window posts itself; the open scans know it by its base.
        OnPrepareResult(static_cast<TIdentificationWindow*>(reinterpret_cast<TfPrepareGroopPool*>(wParam)),
                        int32_t(lParam));
        break;
    case WM_ShowTip:
        Outside().ShowTipOfKind(int32_t(wParam));
        break;
    case WM_CLOSE:
        close();
        if (lParam == kCloseExitFailure && !isVisible()) {
            std::fprintf(stderr, "Zentrovo: %s\n", qUtf8Printable(AutomationExportFailures()));
            QCoreApplication::exit(1);
        }
        break;
    case WM_NetworkDiscoveryEnded:
        Outside().RefreshNetworkNode();
        break;
    case WM_NetworkDiscoveryTick: {
        TMainScans* scans = Scans();
        const bool scanOpen = !scans || scans->List().Count(true) != 0;
        if (DiscoveryTickStarts(scanOpen, Outside().IsDiscoveryRunning(), Outside().MsSinceDiscoveryEnded()))
            Outside().StartDiscovery();
        break;
    }
    default:
        // 1088 (posted once by the creation), 1090, 1091 and anything else:
        // consumed without effect.
        break;
    }
}

void TfMain::WM_ScanChangeStatus(TScan& scan, int32_t status)
{
    log(QStringLiteral("WM_ScanChangeStatus"), QStringLiteral("Scan Change Status"), LOG_INFO,
        QStringLiteral("ScanId=%1 eSStatus=%2").arg(scan.Params.SearchId).arg(status));
    OnChangeStatus(scan, status);
    if (status == ssAborting || status == ssEnding)
        OnScanEnded(scan);
}

void TfMain::OnScanEnded(TScan& scan)
{
    log(QStringLiteral("OnScanEnded"), QStringLiteral("Memory Snapshot"), LOG_INFO, GetMemoryStatusText());
    log(QStringLiteral("OnScanEnded"), QStringLiteral("Scan completed"), LOG_INFO,
        ScanBanner(QStringLiteral("SCAN   COMPLETED  "), scan.Params.SearchId));
    // The sound only calls back a user who works in another program.
    const bool ending = scansEnding(*this);
    if (!ending && QGuiApplication::applicationState() != Qt::ApplicationActive
        && !checked(*this, "cbNoSoundEffects"))
        Outside().PlayEndSound();
    ScanList& list = Scans()->List();
    if (list.CountBusy() != 0) {
        if (list.GetActive() == &scan)
            Outside().SetTaskbarProgress(100);
        return;
    }
    for (const char* control : {"bClearCacheAll", "bClearExcludedFiles", "cbThemes"})
        if (auto* widget = findChild<QWidget*>(QLatin1String(control)))
            widget->setEnabled(true);
    if (TimerExProgress)
        TimerExProgress->Stop();
    Outside().SetTaskbarProgress(100);
    Outside().ReleaseKeepAwake();
    if (TCrashFiles* crash = CrashFiles())
        crash->ClearScanRunning();
    const auto* threshold = findChild<TLabeledEdit*>(QStringLiteral("leSleepModeThresholdDuration"));
    if (!ending && SleepCountdownDue(SleepThresholdMs(threshold ? threshold->text() : QString()), FirstScanStartTick,
                          GetScanTick(), scan.ScanStatus.load()))
        Outside().ShowSleepCountdown(GetLangText(10966));
    FirstScanStartTick = 0;
}

void TfMain::SetScanRunningState(TScan& scan)
{
    if (TimerExProgress)
        TimerExProgress->Start();
    for (const char* control : {"bClearCacheAll", "bClearExcludedFiles", "cbThemes"})
        if (auto* widget = findChild<QWidget*>(QLatin1String(control)))
            widget->setEnabled(false);
    // Several scans may overlap: the first one's start counts.
    if (FirstScanStartTick == 0)
        FirstScanStartTick = GetScanTick();
    if (TCrashFiles* crash = CrashFiles())
        crash->MarkScanRunning(scan.GetReportText(true));
}

void TfMain::OnScanProgressTick()
{
    ++m_progressTicks;
    TMainScans* scans = Scans();
    if (!scans)
        return;
    ScanList& list = scans->List();
    TScan* shown = list.GetActive();
    if (checked(*this, "cbKeepSystemAwake"))
        KeepSystemAwakeTick(true);
    if (shown && shown->ScanStatus.load() == ssRun) {
        shown->RefreshProgress(false);
        Outside().SetTaskbarProgress(int32_t(shown->LastPercent));
    }
    if (m_progressTicks % 2 != 0)
        return;
    for (int32_t i = 0; i < list.Count(true); ++i) {
        TScan* scan = list.GetScan(i);
        const int32_t status = scan->ScanStatus.load();
        if (scan != shown && status != ssAboarted && status != ssEnded && scan->bPageBuilt)
            scan->RefreshProgress(false);
    }
}

void TfMain::KeepSystemAwakeTick(bool forced)
{
    if ((forced || checked(*this, "cbKeepSystemAwake")) && gKeepAwake.Due(GetScanTick()))
        Outside().KeepAwake();
}

// The logo panel stands in for the results area exactly while no scan is
// open; the area (the pages' host) takes the whole width otherwise.
void TfMain::tsScanResultShow(QObject*)
{
    TMainScans* scans = Scans();
    const bool noScan = scans == nullptr || scans->List().Count(true) == 0;
    if (auto* empty = findChild<QWidget*>(QStringLiteral("pScanEmptyLeft")))
        empty->setVisible(noScan);
    if (auto* area = findChild<QWidget*>(QStringLiteral("pScanResultRight")))
        area->setVisible(!noScan);
}

void TfMain::OnScanClosed(TScan* scan)
{
    TMainScans* scans = Scans();
    if (!scan || !scans)
        return;
    ScanList& list = scans->List();
    list.Remove(scan, true);
    tsScanResultShow(nullptr);
    if (list.Count(true) > 0)
        return;
    Outside().SetTaskbarProgress(0);
    if (gStringsBank)
        gStringsBank->Clear();
    TMemLeak().Dump(true);
}

void TfMain::OnPrepareResult(TIdentificationWindow* window, int32_t outcome)
{
    TMainScans* scans = Scans();
    if (!scans)
        return;
    ScanList& list = scans->List();
    TScan* scan = nullptr;
    for (const ScanList::FormEntry& entry : list.Forms)
        if (entry.Window == window)
            scan = entry.Scan;
    const bool cmdLineScan = std::exchange(ScanStart().bCmdLineScanPending, false);
    const bool starts = (outcome == kPrepareFinished || outcome == kPrepareStartedEarly) && scan;
    if (starts) {
        scans->CreateTab(*scan);
        list.Activate(scan);
        tsScanResultShow(nullptr);
        SetScanRunningState(*scan);
        scan->Start(outcome == kPrepareStartedEarly);
    } else if (outcome == kPrepareNothingToSearch) {
        ShowMsgDlg(GetMessageText(11113) + QStringLiteral("\r\n\r\n") + GetMessageText(11114), mkWarning);
        if (cmdLineScan)
            ScanStart().EndUnattendedRun(
                QStringLiteral("the profile \"%1\" gives no folder or file to search.").arg(m_options.Profile));
    }
    list.RemoveForm(window);
    // The identification held the system awake; when it starts no search,
    // the block is given back unless another search or identification
    // still runs (the end of the last search gives it back otherwise).
    const bool othersRun = !list.Forms.empty() ||
                           std::any_of(list.Scans.begin(), list.Scans.end(), [scan](const std::unique_ptr<TScan>& other) {
                               return other.get() != scan && !other->IsEnded(true);
                           });
    if (!starts && !othersRun)
        Outside().ReleaseKeepAwake();
}
