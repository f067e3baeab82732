// The scan's status, the order in which its pools run, and the page's stop,
// pause, show/hide and panel commands.

#include "engine/Scan.h"

#include "engine/ScanClock.h"
#include "engine/ScanDispatcher.h"
#include "engine/ScanLog.h"
#include "engine/ScanMakers.h"
#include "engine/ScanViews.h"
#include "settings/Lang.h"

#include <exception>

namespace {

// The tips the main window shows after a scan has ended.
constexpr uintptr_t kEndTipKinds[] = {2, 4, 5};
constexpr int kEndTipDelayMs = 500;

// IsPanelReduced treats exactly this width as reduced, so any other width counts as enlarged.
constexpr int32_t kReducedPanelWidth = 10;
constexpr int32_t kDefaultCellSize = 2;

QString OnOff(bool on)
{
    return on ? QStringLiteral("On") : QStringLiteral("Off");
}

} // namespace

// When the files kind is enabled, only the files pool is considered; it may run without items if a
// duplicate-folder search is pending. Otherwise the first enabled, waiting image, video or audio
// pool with items is chosen. Nullptr means nothing is left to run.
TGroupPool* TScan::GetNextPool()
{
    if (m_criteria.IsKindEnabled(skFiles)) {
        TGroupPool* const pool = Pools[skFiles].get();
        if (pool->Status == ssWaitingRun && (pool->GetItemCount() >= 1 || Search4DuplicateFolders))
            return pool;
        return nullptr;
    }
    for (int32_t kind = skImage; kind <= skAudio; ++kind) {
        TGroupPool* const pool = Pools[size_t(kind)].get();
        if (m_criteria.IsKindEnabled(kind) && pool->Status == ssWaitingRun && pool->GetItemCount() >= 1)
            return pool;
    }
    return nullptr;
}

// Callers hold m_lock. The scan's own status picks the branch, while the pool's status is only
// logged and tested in the Pausing case. The scan's status changes are posted to the main window
// rather than set here.
void TScan::OnGroupPoolChangeStatus(int32_t status)
{
    const int32_t scanStatus = ScanStatus;
    SCAN_LOG(QStringLiteral("GroupPool change status"), LOG_INFO,
             QStringLiteral("ScanId=") + ScanIdText(*this) + QStringLiteral(" ScanSStatus=") + SStatusToText(scanStatus)
                 + QStringLiteral(" GroupPoolSStatus=") + SStatusToText(status)
                 + QStringLiteral(" Search4DuplicateFolders=") + OnOff(Search4DuplicateFolders));
    switch (scanStatus) {
    case ssRun: {
        // Each pool's end leads here, so the pools run one after another until GetNextPool finds
        // none and the scan moves to Ending.
        TGroupPool* const next = GetNextPool();
        CurrentPool = next;
        if (next != nullptr)
            PostPoolStart(next);
        else
            PostToMainWindow(WM_ScanChangeStatus, ssEnding);
        return;
    }
    case ssPausing:
        // A pool that ended during a pause ends the scan only if no other pool is waiting.
        if (status == ssEnded)
            PostToMainWindow(WM_ScanChangeStatus, GetNextPool() != nullptr ? ssPausing : ssEnding);
        else
            PostToMainWindow(WM_ScanChangeStatus, ssPausing);
        return;
    case ssAborting:
        PostToMainWindow(WM_ScanChangeStatus, ssAborting);
        return;
    case ssEnded:
        return;
    default:
        SCAN_LOG(QStringLiteral("Unexpected case"), LOG_ERROR,
                 QStringLiteral("eScanSStatus=") + SStatusToText(scanStatus));
        return;
    }
}

// Stores the status first, then updates the cursor, buttons, tab and grid to match it. Page, tab
// and grid may each be null; the lambdas skip a missing page.
void TScan::SetScanStatus(int32_t status)
{
    SCAN_LOG(QStringLiteral("Scan Change Status"), LOG_INFO,
             QStringLiteral("Scan Status: ") + SStatusToText(ScanStatus) + QStringLiteral("=>")
                 + SStatusToText(status));
    ScanStatus = status;
    TScanPageView* const page = Page.get();
    TScanTabView* const tab = ScanTab.get();
    TScanGridView* const grid = Grid.get();
    TScanMainWindow& mainWindow = *m_services.MainWindow;
    const auto button = [page](eScanButton which, bool enabled) {
        if (page != nullptr)
            page->SetButtonEnabled(which, enabled);
    };
    const auto press = [page](eScanButton which, bool down) {
        if (page != nullptr)
            page->SetButtonDown(which, down);
    };
    const auto pauseProgress = [page](bool visible) {
        if (page != nullptr)
            page->SetPauseProgressVisible(visible);
    };
    // What a stopped and an ended scan show alike: no waiting, no busy
    // cursor, and no stopping or pausing any more.
    const auto finished = [&] {
        if (grid != nullptr) {
            grid->StopWaitTimer();
            grid->SelectionChanged(false);
        }
        mainWindow.SetBusyCursor(false);
        button(eScanButton::Stop, false);
        button(eScanButton::Pause, false);
        press(eScanButton::Pause, false);
    };

    switch (status) {
    case ssWaitingRun:
        mainWindow.SetBusyCursor(false);
        button(eScanButton::Stop, false);
        press(eScanButton::Stop, false);
        button(eScanButton::Pause, false);
        press(eScanButton::Pause, false);
        button(eScanButton::Folders, false);
        press(eScanButton::Folders, false);
        return;
    case ssRun:
        if (tab != nullptr)
            tab->OnScanRun();
        if (grid != nullptr && !grid->HasGroups())
            grid->StartWaitTimer();
        mainWindow.SetBusyCursor(false);
        button(eScanButton::Stop, true);
        press(eScanButton::Stop, false);
        button(eScanButton::Pause, true);
        press(eScanButton::Pause, false);
        button(eScanButton::Folders, false);
        // Resuming closes the pause interval opened when the scan entered Pause, so it is left out
        // of the elapsed time.
        AddPauseToPausedTime();
        return;
    case ssPausing:
        mainWindow.SetBusyCursor(true);
        button(eScanButton::Stop, true);
        button(eScanButton::Pause, false);
        press(eScanButton::Pause, true);
        pauseProgress(true);
        button(eScanButton::Folders, false);
        if (page != nullptr)
            page->SetPauseProgressPosition(0);
        return;
    case ssPause:
        if (tab != nullptr)
            tab->OnScanStopped();
        if (grid != nullptr)
            grid->StopWaitTimer();
        RefreshProgress(false);
        if (grid != nullptr)
            grid->SelectionChanged(true);
        mainWindow.SetBusyCursor(false);
        button(eScanButton::Stop, true);
        button(eScanButton::Pause, true);
        press(eScanButton::Pause, true);
        pauseProgress(false);
        button(eScanButton::Folders, false);
        // Starts the pause interval that AddPauseToPausedTime closes on resume or stop.
        PauseTick = GetScanTick();
        return;
    case ssAborting:
        mainWindow.SetBusyCursor(true);
        button(eScanButton::Stop, false);
        button(eScanButton::Pause, false);
        press(eScanButton::Pause, false);
        pauseProgress(false);
        button(eScanButton::Folders, false);
        return;
    case ssAboarted:
        if (tab != nullptr)
            tab->OnScanStopped();
        finished();
        button(eScanButton::Folders, false);
        AddPauseToPausedTime();
        if (bCloseAfterStop)
            RequestClose();
        return;
    case ssEnded:
        if (tab != nullptr)
            tab->OnScanEnded();
        finished();
        // Duplicate-folder search is offered only after a normal scan that was not started early.
        button(eScanButton::Folders, !Params.CompareFilesMode && !bStartedEarly);
        // When the scan is about to close, no end tips or end-of-scan automation are run.
        if (bCloseAfterStop) {
            RequestClose();
            return;
        }
        if (mainWindow.IsShowHintChecked())
            for (const uintptr_t kind : kEndTipKinds)
                platform::postMessageDelayed(mainWindow.Handle(), WM_ShowTip, kind, 0, kEndTipDelayMs);
        if (m_services.RunEndOfScanAutomation)
            m_services.RunEndOfScanAutomation(*this);
        return;
    default:
        // The status stays stored; the page is left as it was.
        SCAN_LOG(QStringLiteral("Unexpected case"), LOG_ERROR, QStringLiteral("eScanSStatus=") + QString::number(status));
        return;
    }
}

void TScan::AddPauseToPausedTime()
{
    // Zero means no pause is open; resetting to 0 makes a second call add nothing.
    if (PauseTick == 0)
        return;
    PausedTime += GetScanTick() - PauseTick;
    PauseTick = 0;
}

void TScan::Start(bool startedEarly)
{
    bStartedEarly = startedEarly;
    // The status must be Run before the call below, so that it takes the Run branch and starts the
    // first pool.
    SetScanStatus(ssRun);
    std::lock_guard lock(m_lock);
    OnGroupPoolChangeStatus(ssWaitingRun);
}

void TScan::Stop(bool close)
{
    // The flag is stored even when the status below is neither Run nor Pause; SetScanStatus
    // consults it once the scan reaches Aboarted or Ended.
    bCloseAfterStop = close;
    const int32_t status = ScanStatus;
    if (status == ssRun || status == ssPause)
        OnStopButtonClick();
}

void TScan::PauseResume()
{
    const int32_t status = ScanStatus;
    if (status == ssRun || status == ssPause)
        OnPauseButtonClick();
}

bool TScan::IsEnded(bool checkGrid) const
{
    const int32_t status = ScanStatus;
    if (status != ssAboarted && status != ssEnded)
        return false;
    // With checkGrid, a scan also counts as ended only once the grid has no job running.
    return !checkGrid || Grid == nullptr || !Grid->IsJobRunning();
}

void TScan::OnStopButtonClick()
{
    // Inside the lock no worker reports meanwhile: either a pool that is
    // still running (it has workers, or its start is on its way) will report
    // its end, or none will, and the scan reports it itself.
    std::lock_guard lock(m_lock);
    const bool wasPaused = ScanStatus == ssPause;
    SetScanStatus(ssAborting);
    // A start that has been posted but not yet run will still report, so it counts like a pool
    // with workers.
    bool endWillBeReported = m_pendingPoolStarts > 0;
    for (const auto& pool : Pools) {
        if (pool->GetThreadCount() > 0)
            endWillBeReported = true;
        pool->Stop();
    }
    // Paused between two pools, nothing runs that could end: without this
    // the scan would stay Aborting for good.
    if (wasPaused && !endWillBeReported)
        OnGroupPoolChangeStatus(ssEnded);
}

void TScan::OnPauseButtonClick()
{
    {
        std::lock_guard lock(m_lock);
        // Resuming the paused pools lets their ends drive the scan on. If none was paused, the
        // pause fell between two pools, and the Run branch picks the next one directly.
        if (ScanStatus == ssPause) {
            SetScanStatus(ssRun);
            int32_t resumed = 0;
            for (const auto& pool : Pools) {
                if (pool->Status == ssPause) {
                    pool->Resume();
                    ++resumed;
                }
            }
            if (resumed == 0)
                OnGroupPoolChangeStatus(ssRun);
        } else {
            SetScanStatus(ssPausing);
            for (const auto& pool : Pools)
                pool->Pause();
        }
    }
    // Outside the lock; while pausing, the progress is still drawn.
    RefreshProgress(false);
}

bool TScan::IsPageButtonDown(eScanButton button) const
{
    return Page != nullptr && Page->IsButtonDown(button);
}

void TScan::OnKindButtonClick(int32_t kind)
{
    if (kind < skImage || kind > skAudio)
        return;
    static constexpr eScanButton kButtons[] = {eScanButton::Images, eScanButton::Videos, eScanButton::Audios};
    // The buttons are listed in kind order from skImage, so kind - skImage indexes them. A button
    // that is up hides that kind's groups.
    const bool hide = !IsPageButtonDown(kButtons[kind - skImage]);
    Pools[size_t(kind)]->HiddenGroups = hide ? 1 : 0;
    if (Grid != nullptr)
        Grid->ShowHideGroupsByKind(kind, hide, false);
}

void TScan::OnFilesButtonClick()
{
    const bool hide = !IsPageButtonDown(eScanButton::Files);
    TGroupPool& pool = *Pools[skFiles];
    // Bit 1 is the files' groups and bit 2 the duplicate folders', both held in the files pool, so
    // each button changes only its own bit.
    if (hide)
        pool.HiddenGroups |= 1u;
    else
        pool.HiddenGroups &= ~1u;
    if (Grid != nullptr)
        Grid->ShowHideGroupsByKind(skFiles, hide, false);
}

void TScan::OnFoldersButtonClick()
{
    TGroupPool& pool = *Pools[skFiles];
    // While the folder search is unfinished, a click runs it: the scan goes back to Run and the
    // files pool is reset to waiting, so GetNextPool picks it again.
    if (FoldersFinder != nullptr && !FoldersFinder->IsDone()) {
        FoldersStartTick = GetScanTick();
        Search4DuplicateFolders = true;
        m_services.MainWindow->SetScanRunningState(*this);
        SetScanStatus(ssRun);
        std::lock_guard lock(m_lock);
        pool.ResetStatus();
        OnGroupPoolChangeStatus(ssWaitingRun);
    }
    const bool done = FoldersFinder != nullptr && FoldersFinder->IsDone();
    // Groups are hidden only after the search has finished and the button is up; the click that
    // starts the search leaves them shown.
    const bool hide = done && !IsPageButtonDown(eScanButton::Folders);
    if (hide)
        pool.HiddenGroups |= 2u;
    else
        pool.HiddenGroups &= ~2u;
    if (Grid != nullptr)
        Grid->ShowHideGroupsByKind(skFiles, hide, true);
}

void TScan::TogglePanel()
{
    if (Page == nullptr)
        return;
    if (IsPanelReduced())
        EnlargePanel();
    else
        ReducePanel();
}

bool TScan::IsPanelReduced() const
{
    return Page != nullptr && Page->SidePanelWidth() == kReducedPanelWidth;
}

void TScan::EnlargePanel()
{
    if (Page == nullptr)
        return;
    Page->SetPanelSizeItemCaption(GetLangText(11350));
    Page->SetSidePanelWidth(m_services.MainWindow->LeftRefWidth());
}

void TScan::ReducePanel()
{
    if (Page == nullptr)
        return;
    Page->SetPanelSizeItemCaption(GetLangText(11352));
    Page->SetSidePanelWidth(kReducedPanelWidth);
}

void TScan::ChangeZoom(int32_t delta)
{
    if (Page == nullptr)
        return;
    // Zero resets to the default cell size; otherwise the step is relative, e.g. position 3 with
    // delta -1 gives 2.
    Page->SetCellSizePosition(delta == 0 ? kDefaultCellSize : Page->CellSizePosition() + delta);
}

// An ended scan with no grid job running closes at once. A running grid job only produces a
// warning. Otherwise, after the user confirms, the scan stops and closes once it reaches Aboarted
// or Ended.
void TScan::RequestClose()
{
    const bool jobRunning = Grid != nullptr && Grid->IsJobRunning();
    if (IsEnded(false) && !jobRunning) {
        PostToMainWindow(WM_ScanClose, 0);
        return;
    }
    TScanLook& look = *m_services.Look;
    if (jobRunning) {
        look.ShowMsgDlg(GetMessageText(11498) + QStringLiteral("\r\n\r\n") + GetMessageText(11499), kMsgDlgWarning);
        return;
    }
    if (look.ShowMsgDlg(GetMessageText(11210), kMsgDlgConfirmation) != kModalResultYes)
        return;
    bCloseAfterStop = true;
    const int32_t status = ScanStatus;
    if (status == ssRun || status == ssPause)
        OnStopButtonClick();
}

void TScan::PostToMainWindow(uint32_t message, intptr_t lParam)
{
    // The scan's own address travels as the message's first parameter, so the main window knows
    // which scan sent it.
    platform::postMessage(m_services.MainWindow->Handle(), message, reinterpret_cast<uintptr_t>(this), lParam);
}

void TScan::PostPoolStart(TGroupPool* pool)
{
    // Counted before posting, so a stop that arrives meanwhile knows an end will still be
    // reported; the count is undone if the post fails.
    ++m_pendingPoolStarts;
    if (!platform::postMessage(Dispatcher(), WM_SCAN_CALL, reinterpret_cast<uintptr_t>(pool), 0))
        --m_pendingPoolStarts;
}

void TScan::RunPoolStart(TGroupPool* pool)
{
    --m_pendingPoolStarts;
    // Only a pool owned by this scan is started; any other pointer is logged and dropped.
    bool ours = false;
    for (const auto& owned : Pools)
        ours = ours || owned.get() == pool;
    if (!ours) {
        SCAN_LOG(QStringLiteral("Unexpected case"), LOG_ERROR, QStringLiteral("Pool not in scan ") + ScanIdText(*this));
        return;
    }
    const int32_t status = ScanStatus;
    if (status == ssRun) {
        pool->StartScan();
        return;
    }
    // A pause or a stop came between the choice of the pool and its start:
    // the pool stays waiting and the scan goes on as if it had ended at
    // once, to Pause (a resume starts it then) or to Aboarted.
    SCAN_LOG(QStringLiteral("Pool start skipped"), LOG_INFO,
             QStringLiteral("ScanId=") + ScanIdText(*this) + QStringLiteral(" ScanSStatus=") + SStatusToText(status));
    std::lock_guard lock(m_lock);
    // In other statuses, such as Pause or Aboarted, nothing is reported.
    if (status == ssPausing || status == ssAborting)
        OnGroupPoolChangeStatus(ssEnded);
}
