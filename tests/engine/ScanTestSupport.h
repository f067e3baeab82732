/*
 * Builds a TScan whose services point at recording fakes, so a test can drive a scan without real
 * comparison, windows or clock. MakeScan passes the fixture's services, and FakeMakers turns each
 * pool kind into a ScriptedPool with that kind's PoolScript. Every fake writes to one shared
 * Journal, so tests can check the order of calls and deletions across all parts. Pools either run
 * ScriptedWorker threads that call back into the pool under the scan lock, or wait for the test to
 * call ReachPause and Finish. Messages posted to the main window or grid arrive only when Deliver
 * or DeliverUntil pumps the Qt event loop.
 */
#pragma once

// A scan's surroundings for tests: recording fakes of its page, tab button,
// grid, tab strip, main window and look; pools driven by the test (or by
// worker threads of their own) in place of the real comparison; a clock the
// test moves.

#include "engine/Scan.h"
#include "engine/ScanClock.h"
#include "engine/ScanList.h"
#include "engine/ScanMakers.h"
#include "engine/ScanViews.h"
#include "foundation/ThreadPause.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupDevice.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanItemTestSupport.h"
#include "platform/Messages.h"
#include "settings/Lang.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace scantest {

// What happened, in order, across all fakes of a test. Worker threads write
// to it too.
class Journal {
public:
    // The lock is needed because ScriptedPool callbacks running on worker threads add lines while
    // the test thread reads them.
    void Add(const QString& line)
    {
        std::lock_guard lock(mutex_);
        lines_.append(line);
    }
    // Returns a copy made under the lock, so callers can iterate without holding the mutex.
    QStringList Lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // The lines that start with `prefix`, in order.
    QStringList With(const QString& prefix) const
    {
        // Works on the snapshot from Lines(), so the mutex is taken once and is not held during
        // the filtering.
        QStringList found;
        for (const QString& line : Lines())
            if (line.startsWith(prefix))
                found.append(line);
        return found;
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    // Mutable so the const readers Lines() and With() can lock it.
    mutable std::mutex mutex_;
    QStringList lines_;
};

// How one scripted pool behaves.
struct PoolScript {
    // Copied into the pool's ItemCount; for example, scripts of 3, 4, 0 and 2 items give a page
    // build 9 items to compare.
    int32_t Items = 0;
    // 0: the test acts for the workers (ReachPause, Finish); else the
    // pool runs this many threads of Steps steps each.
    int32_t Workers = 0;
    // Each step sleeps 1 ms and adds one to the pool's DoneCount, so 2 workers of 5 steps that are
    // never stopped end at DoneCount 10.
    int32_t Steps = 0;
};

// Declared ahead because the worker keeps a reference to its pool, and Execute, defined after the
// pool, calls the pool's callbacks.
class ScriptedPool;

// A worker that takes one step per millisecond and honours pause and stop
// requests at its pause point.
class ScriptedWorker : public TThreadPause {
public:
    // The worker is owned by the pool's workers_ and refers back to that pool, so the pool must
    // outlive it.
    ScriptedWorker(ScriptedPool& pool, int32_t steps)
        : TThreadPause(true)
        , pool_(pool)
        , steps_(steps)
    {
    }
    ~ScriptedWorker() override { Shutdown(); }

protected:
    void Execute() override;

private:
    ScriptedPool& pool_;
    const int32_t steps_;
};

// A comparison pool whose comparison is played by the test or by its own
// threads; it keeps the pool base's bookkeeping the way real pools do.
class ScriptedPool : public TGroupPool {
public:
    // Exact only records which maker built the pool; tests read it to see which pool kinds a
    // search mode gets.
    ScriptedPool(TScan& scan, int8_t kind, bool exact, PoolScript script, Journal& journal)
        : TGroupPool(scan, kind)
        , Exact(exact)
        , script_(script)
        , journal_(journal)
    {
        // Sets the base's item count from the script, because the page build adds up these counts
        // across all pools.
        ItemCount = script.Items;
        // Exactly one device is created, which is what lets SetDone and WorkerStep always use
        // Devices.front().
        Devices.push_back(std::make_unique<TGroupPoolDevice>(QStringLiteral("0-/"), *this, 1, false));
    }

    ~ScriptedPool() override
    {
        // Workers call back into this pool and its base, so they are shut down here, before any
        // member or base part is destroyed.
        for (auto& worker : workers_)
            worker->Shutdown();
        // The journal line lets tests check that pool0 to pool3 are deleted in kind order.
        journal_.Add(Name() + QStringLiteral(".delete"));
    }

    // For example, kind 2 gives "pool2", so its journal lines read "pool2.start", "pool2.stop" and
    // so on.
    QString Name() const { return QStringLiteral("pool") + QString::number(Kind); }

    void StartScan() override
    {
        journal_.Add(Name() + QStringLiteral(".start"));
        // The status change and the growth of Threads happen together under the scan lock, as seen
        // by callers of Pause, Stop and WorkerPaused.
        std::lock_guard lock(Scan->Lock());
        Status = ssRun;
        for (int32_t i = 0; i < script_.Workers; ++i) {
            workers_.push_back(std::make_unique<ScriptedWorker>(*this, script_.Steps));
            Threads.push_back(workers_.back().get());
        }
        // Starts only the workers added by this call: with 0 workers before and Workers 2, indexes
        // 0 and 1. Starting comes after all pushes, so each thread is already in Threads when
        // WorkerPaused compares its count. With Workers 0 the range is empty.
        for (size_t i = workers_.size() - size_t(script_.Workers); i < workers_.size(); ++i)
            workers_[i]->Start();
    }

    void Stop() override
    {
        // Stop only requests the end; the pool ends when the last worker leaves through
        // WorkerEnded, or when the test calls Finish for a pool with no threads.
        std::lock_guard lock(Scan->Lock());
        journal_.Add(Name() + QStringLiteral(".stop"));
        Status = ssAborting;
        // The threads are woken as well as terminated, so a worker waiting at its pause point also
        // returns and sees Terminated().
        for (TThreadPause* thread : Threads)
            thread->TerminateAndWake();
    }

    bool Pause() override
    {
        std::lock_guard lock(Scan->Lock());
        // A pause is only accepted from ssRun; in any other status it returns false and writes no
        // journal line.
        if (Status != ssRun)
            return false;
        journal_.Add(Name() + QStringLiteral(".pause"));
        Status = ssPausing;
        // The pool stays ssPausing until every live thread has reported through WorkerPaused, or
        // the test calls ReachPause.
        for (TThreadPause* thread : Threads)
            thread->Pause();
        return true;
    }

    bool Resume() override
    {
        std::lock_guard lock(Scan->Lock());
        // Resuming needs ssPause; a pool still in ssPausing refuses and returns false.
        if (Status != ssPause)
            return false;
        journal_.Add(Name() + QStringLiteral(".resume"));
        Status = ssRun;
        // The count is reset so the next pause counts its threads from zero.
        PausedThreads = 0;
        for (TThreadPause* thread : Threads)
            thread->Unpause();
        return true;
    }

    // The test's side of a pool without threads: every worker has paused.
    void ReachPause()
    {
        // The scan lock is taken here as on the worker path, since SetPaused is called under it in
        // WorkerPaused and WorkerEnded.
        std::lock_guard lock(Scan->Lock());
        SetPaused();
    }

    // The test's side of a pool without threads: the last worker ended.
    void Finish()
    {
        std::lock_guard lock(Scan->Lock());
        // Clears the data and then reports termination, the same order WorkerEnded follows when
        // the last thread leaves.
        ClearData(true);
        OnGroupPoolTerminated();
    }

    // Items given back as done on the pool's one work list.
    void SetDone(int32_t done) { Devices.front()->DoneCount = done; }

    // A worker stopped at its pause point.
    void WorkerPaused()
    {
        std::lock_guard lock(Scan->Lock());
        // Each worker counts itself and posts pause progress. The pause completes only on the last
        // one: with 3 threads, the third call reaches SetPaused.
        ++PausedThreads;
        PostPauseProgress();
        if (PausedThreads == int32_t(Threads.size()))
            SetPaused();
    }

    // Called from worker threads without the scan lock; each call counts one item done on the
    // pool's single device.
    void WorkerStep() { ++Devices.front()->DoneCount; }

    // The worker's last act, as every pool does it.
    void WorkerEnded(TThreadPause* worker)
    {
        std::lock_guard lock(Scan->Lock());
        // The worker leaves Threads but stays owned by workers_, so the object lives on until the
        // pool is destroyed.
        std::erase(Threads, worker);
        if (Threads.empty()) {
            ClearData(true);
            OnGroupPoolTerminated();
        } else if (Status == ssPausing && PausedThreads == int32_t(Threads.size())) {
            SetPaused();
        }
    }

    // True for pools from MakeExactPool, false for pools from MakeMediaPool.
    const bool Exact;

private:
    PoolScript script_;
    Journal& journal_;
    // Owns the workers; the base's Threads holds raw pointers to them that WorkerEnded erases.
    std::vector<std::unique_ptr<ScriptedWorker>> workers_;
};

inline void ScriptedWorker::Execute()
{
    // With steps_ 0 the loop never runs and the worker goes straight to WorkerEnded.
    for (int32_t step = 0; step < steps_; ++step) {
        if (PauseState == PAUSE_REQUESTED) {
            // The worker marks itself paused and reports to the pool before PauseManual, so the
            // pool's count is complete while the thread sits at its pause point.
            PauseState = PAUSE_PAUSED;
            pool_.WorkerPaused();
            PauseManual();
        }
        // Checked after the pause point, so a Stop that wakes a paused worker ends the loop before
        // another step is taken.
        if (Terminated())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pool_.WorkerStep();
    }
    // Reached on every way out of the loop, normal end or termination, so the pool always learns
    // when its last thread leaves.
    pool_.WorkerEnded(this);
}

// A folders finder whose progress and completion the test sets directly; FastMode keeps the
// maker's argument so tests can check it was passed through.
class FakeFinder : public TScanFoldersFinder {
public:
    FakeFinder(Journal& journal, bool fastMode)
        : journal_(journal)
        , FastMode(fastMode)
    {
    }
    ~FakeFinder() override { journal_.Add(QStringLiteral("finder.delete")); }
    bool IsDone() const override { return Done; }
    void GetProgress(int64_t& position, int64_t& maximum) const override
    {
        position = Position;
        maximum = Maximum;
    }

    bool Done = false;
    int64_t Position = 0;
    int64_t Maximum = 0;

private:
    Journal& journal_;

public:
    const bool FastMode;
};

// A portable-device client that maps only the device named "Phone": for example ("Phone",
// "/DCIM/a.jpg") gives "shell:/DCIM/a.jpg", and any other name gives an empty string. It has no
// copier, enumerates nothing and finds no file.
class FakeWpd : public TScanWpd {
public:
    explicit FakeWpd(Journal& journal)
        : journal_(journal)
    {
    }
    ~FakeWpd() override { journal_.Add(QStringLiteral("wpd.delete")); }
    QString ShellPath(const QString& deviceName, const QString& itemPath) const override
    {
        return deviceName == QStringLiteral("Phone") ? QStringLiteral("shell:") + itemPath : QString();
    }
    TWpdCopier* Copier() override { return nullptr; }
    void EnumerateAllContent(const QString&, const QString&, const TPathToScan&, TDevicePathsTh&) override {}
    bool FindListedFile(const QString&, TFileEntry&, TWpdObjectInfo&) override { return false; }

private:
    Journal& journal_;
};

// Makes scripted pools, a recording finder and portable-device client.
class FakeMakers : public TScanMakers {
public:
    explicit FakeMakers(Journal& journal)
        : journal_(journal)
    {
    }

    std::unique_ptr<TGroupPool> MakeExactPool(TScan& scan, int8_t kind) override
    {
        // Scripts is indexed by kind, so kind must be 0 to 3; unset scripts give pools with 0
        // items and no workers.
        return std::make_unique<ScriptedPool>(scan, kind, true, Scripts[size_t(kind)], journal_);
    }
    std::unique_ptr<TGroupPool> MakeMediaPool(TScan& scan, int8_t kind) override
    {
        return std::make_unique<ScriptedPool>(scan, kind, false, Scripts[size_t(kind)], journal_);
    }
    std::unique_ptr<TScanFoldersFinder> MakeFoldersFinder(TScan&, bool fastMode) override
    {
        // fastMode is passed through unchanged, so a test can compare it with the ScanParams it
        // gave.
        return std::make_unique<FakeFinder>(journal_, fastMode);
    }
    std::unique_ptr<TScanWpd> MakeWpd() override { return std::make_unique<FakeWpd>(journal_); }

    std::array<PoolScript, 4> Scripts{};

private:
    Journal& journal_;
};

// A page view that only stores what the scan sets, in public fields the tests read back. Fields
// that start at -1 (PauseProgressPosition, FillWidth) let a test tell a value never set from one
// set to 0.
class FakePage : public TScanPageView {
public:
    explicit FakePage(Journal& journal)
        : journal_(journal)
    {
    }
    ~FakePage() override { journal_.Add(QStringLiteral("page.delete")); }

    bool IsVisible() const override { return Visible; }
    void Show() override { Visible = true; }
    void Hide() override { Visible = false; }
    // Uses count before at so a button never set reads as disabled without adding an entry to the
    // map; at alone would throw on a missing key.
    bool IsButtonEnabled(eScanButton button) const override { return Enabled.count(button) && Enabled.at(button); }
    void SetButtonEnabled(eScanButton button, bool enabled) override { Enabled[button] = enabled; }
    bool IsButtonDown(eScanButton button) const override { return Down.count(button) && Down.at(button); }
    void SetButtonDown(eScanButton button, bool down) override { Down[button] = down; }
    void SetPauseProgressVisible(bool visible) override { PauseProgressVisible = visible; }
    void SetPauseProgressMax(int32_t maximum) override { PauseProgressMax = maximum; }
    void SetPauseProgressPosition(int32_t position) override { PauseProgressPosition = position; }
    void SetPercentText(const QString& text) override { PercentText = text; }
    int32_t ProgressInnerWidth() const override { return InnerWidth; }
    void SetProgressFill(int32_t width, bool scaled) override
    {
        FillWidth = width;
        FillScaled = scaled;
    }
    int32_t TimeValueMode() const override { return TimeMode; }
    void SetTimeValueMode(int32_t mode) override { TimeMode = mode; }
    void SetTimeCaption(const QString& text) override { TimeCaption = text; }
    void SetTimeValue(const QString& text) override { TimeValue = text; }
    // For example, 2700 gives "2700ms".
    QString DurationText(int64_t ms) const override { return QString::number(ms) + QStringLiteral("ms"); }
    int32_t FilesValueMode() const override { return FilesMode; }
    void SetFilesValueMode(int32_t mode) override { FilesMode = mode; }
    void SetFilesCaption(const QString& text) override { FilesCaption = text; }
    int32_t VolumeValueMode() const override { return VolumeMode; }
    void SetVolumeValueMode(int32_t mode) override { VolumeMode = mode; }
    void SetVolumeCaption(const QString& text) override { VolumeCaption = text; }
    QString HintSourceText() const override { return QStringLiteral("How the search goes"); }
    bool IsDuplicateTypesChartShown() const override { return ChartShown; }
    void RecomputeDuplicateTypesChart(int32_t maxRows) override { ChartRows.push_back(maxRows); }
    void ShowDebugLabel(const QString& text) override { DebugLabel = text; }
    int32_t SidePanelWidth() const override { return SideWidth; }
    void SetSidePanelWidth(int32_t width) override { SideWidth = width; }
    void SetPanelSizeItemCaption(const QString& text) override { PanelSizeCaption = text; }
    int32_t CellSizePosition() const override { return CellSize; }
    void SetCellSizePosition(int32_t position) override { CellSize = position; }
    void RefreshVolume() override { ++VolumeRefreshes; }
    void RefreshCounters() override { ++CounterRefreshes; }
    void RefreshStatisticsPanel() override { ++StatisticsRefreshes; }
    void RefreshTab(int32_t index) override { TabRefreshes.push_back(index); }
    void ShowWaitPanel(bool, const QString&, std::atomic<bool>*) override {}
    void SetWaitProgress(int32_t, int32_t) override {}
    void StepWaitProgress(int32_t) override {}
    void SetStatusBarSelection(int32_t, uint64_t) override {}
    void SetStatusBarItem(const TScanItem*) override {}
    void ShowItemDetails(const QRect&, const QRect&, const TScanItem*) override {}
    void HideItemDetails() override {}
    void ShowMetadataGrid(const QStringList&, const QStringList&, const QStringList&) override {}
    void HideMetadataGrid() override {}
    void CellsSizeChanged(int32_t) override {}

    bool Visible = false;
    std::map<eScanButton, bool> Enabled;
    std::map<eScanButton, bool> Down;
    bool PauseProgressVisible = false;
    int32_t PauseProgressMax = 0;
    int32_t PauseProgressPosition = -1;
    QString PercentText;
    int32_t InnerWidth = 200;
    int32_t FillWidth = -1;
    bool FillScaled = false;
    int32_t TimeMode = 1;
    QString TimeCaption;
    QString TimeValue;
    int32_t FilesMode = 0;
    QString FilesCaption;
    int32_t VolumeMode = 0;
    QString VolumeCaption;
    bool ChartShown = false;
    std::vector<int32_t> ChartRows;
    QString DebugLabel;
    int32_t SideWidth = 300;
    QString PanelSizeCaption;
    int32_t CellSize = 4;
    int32_t VolumeRefreshes = 0;
    int32_t CounterRefreshes = 0;
    int32_t StatisticsRefreshes = 0;
    std::vector<int32_t> TabRefreshes;

private:
    Journal& journal_;
};

// A tab button whose run, stop and end notices go to the journal, so their order can be checked
// against the pool lines; its caption and default 100 by 20 size are fixed.
class FakeTab : public TScanTabView {
public:
    FakeTab(Journal& journal, int32_t width = 100, int32_t height = 20)
        : journal_(journal)
        , width_(width)
        , height_(height)
    {
    }
    ~FakeTab() override { journal_.Add(QStringLiteral("tab.delete")); }

    QString GetCaption() const override { return QStringLiteral("Result [1]"); }
    void SetProgress(int32_t percent) override { Progress = percent; }
    void SetActive() override { Active = true; }
    void SetInactive() override { Active = false; }
    void OnScanRun() override { journal_.Add(QStringLiteral("tab.run")); }
    void OnScanStopped() override { journal_.Add(QStringLiteral("tab.stopped")); }
    void OnScanEnded() override { journal_.Add(QStringLiteral("tab.ended")); }
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    void SetPosition(int32_t left, int32_t top) override
    {
        Left = left;
        Top = top;
    }

    int32_t Progress = -1;
    bool Active = false;
    int32_t Left = -1;
    int32_t Top = -1;

private:
    Journal& journal_;
    int32_t width_;
    int32_t height_;
};

class FakeGrid : public TScanGridView {
public:
    explicit FakeGrid(Journal& journal)
        : journal_(journal)
        , window_([this](uint32_t message, uintptr_t, intptr_t, std::unique_ptr<platform::MessagePayload>) {
            // Every message posted to the grid's handle is kept by id in Received; the parameters
            // and payload are dropped.
            Received.push_back(message);
        })
    {
    }
    ~FakeGrid() override { journal_.Add(QStringLiteral("grid.delete")); }

    bool IsJobRunning() const override { return JobRunning; }
    bool HasGroups() const override { return Groups; }
    void StartWaitTimer() override { WaitTimer = true; }
    void StopWaitTimer() override { WaitTimer = false; }
    void SelectionChanged(bool noProperties) override
    {
        // The line ends in "noprops" when noProperties is true, and otherwise ends in a bare
        // trailing space.
        journal_.Add(QStringLiteral("grid.selection ") + (noProperties ? QStringLiteral("noprops") : QString()));
    }
    void ShowHideGroupsByKind(int32_t kind, bool hide, bool duplicateFolders) override
    {
        journal_.Add(QStringLiteral("grid.showhide %1 %2 %3").arg(kind).arg(hide).arg(duplicateFolders));
    }
    void HideEmptiedGroups(bool hide) override { HideEmptied = hide; }
    void ShowSelectItemsForm() override { SelectFormShown = true; }
    void HideSelectItemsForm() override { SelectFormShown = false; }
    void TakeBatch(const TGroupsUpdate& batch) override
    {
        // For example, a batch of media kind 2 with 3 new groups gives "grid.batch kind=2
        // groups=3".
        journal_.Add(QStringLiteral("grid.batch kind=%1 groups=%2")
                         .arg(batch.MediaKind)
                         .arg(batch.NewGroups.size()));
    }
    // The group totals always read zero.
    uint32_t GroupsAdded() const override { return 0; }
    uint32_t FilesInGroups() const override { return 0; }
    uint64_t VolumeOfGroups() const override { return 0; }
    uint64_t VolumeOfMasters() const override { return 0; }
    platform::WindowHandle Handle() const override { return window_.handle(); }

    bool JobRunning = false;
    bool Groups = false;
    bool WaitTimer = false;
    bool HideEmptied = false;
    bool SelectFormShown = false;
    std::vector<uint32_t> Received;

private:
    Journal& journal_;
    platform::MessageTarget window_;
};

// A tab strip of width 320 and minimum height 24; Height stays -1 until the scan sets it.
class FakeStrip : public TScanTabStrip {
public:
    int32_t Width() const override { return StripWidth; }
    int32_t MinHeight() const override { return MinimumHeight; }
    void SetHeight(int32_t height) override { Height = height; }

    int32_t StripWidth = 320;
    int32_t MinimumHeight = 24;
    int32_t Height = -1;
};

// The main window: records what reaches it and, like its real handler of
// WM_ScanChangeStatus, moves the scan to Pause, Aboarted or Ended; with a
// list, WM_ScanClose removes the scan.
class FakeMainWindow : public TScanMainWindow {
public:
    // One message as received; wParam is read as the scan it concerns.
    struct Posted {
        uint32_t Message;
        TScan* Scan;
        intptr_t LParam;
    };

    explicit FakeMainWindow(Journal& journal)
        : journal_(journal)
        , window_([this](uint32_t message, uintptr_t wParam, intptr_t lParam,
                         std::unique_ptr<platform::MessagePayload>) { Receive(message, wParam, lParam); })
    {
    }

    // Messages posted to this handle reach Receive once the Qt event loop delivers them.
    platform::WindowHandle Handle() const override { return window_.handle(); }
    bool IsMediaPlaying() const override { return MediaPlaying; }
    void StopMediaPlayer() override
    {
        MediaPlaying = false;
        journal_.Add(QStringLiteral("player.stop"));
    }
    bool IsShowHintChecked() const override { return ShowHint; }
    int32_t LeftRefWidth() const override { return 250; }
    void ShowStartPage() override { journal_.Add(QStringLiteral("main.startpage")); }
    void ShowResultsPage() override { journal_.Add(QStringLiteral("main.resultspage")); }
    void SetScanRunningState(TScan&) override { journal_.Add(QStringLiteral("main.running")); }
    void SetBusyCursor(bool busy) override { Busy = busy; }
    QRect Bounds() const override { return QRect(100, 50, 800, 600); }
    void SendThreadCrashEventToServer(const QString& text) override { journal_.Add(QStringLiteral("crash ") + text); }

    // The WM_ScanChangeStatus lParams received, in order.
    std::vector<intptr_t> StatusRequests() const
    {
        // Gives the lParams of the status messages, in the order they arrived.
        std::vector<intptr_t> found;
        for (const Posted& posted : Received)
            if (posted.Message == WM_ScanChangeStatus)
                found.push_back(posted.LParam);
        return found;
    }
    int32_t CountOf(uint32_t message) const
    {
        int32_t count = 0;
        for (const Posted& posted : Received)
            count += posted.Message == message ? 1 : 0;
        return count;
    }

    bool MediaPlaying = false;
    bool ShowHint = false;
    bool Busy = false;
    // When false, WM_ScanChangeStatus is only recorded.
    bool MovesStatus = true;
    // When set, WM_ScanClose removes the scan through this list; when null, the message is only
    // recorded.
    ScanList* List = nullptr;
    std::vector<Posted> Received;

private:
    void Receive(uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        // wParam carries the TScan pointer. Each message is recorded before any action, so
        // Received also holds the status requests that change nothing.
        TScan* const scan = reinterpret_cast<TScan*>(wParam);
        Received.push_back({message, scan, lParam});
        if (message == WM_ScanChangeStatus && MovesStatus) {
            // ssPausing leads to ssPause, ssAborting to ssAboarted and ssEnding to ssEnded, the
            // last one also turning off the duplicate-folders search. Any other lParam is only
            // recorded.
            if (lParam == ssPausing) {
                scan->SetScanStatus(ssPause);
            } else if (lParam == ssAborting) {
                scan->SetScanStatus(ssAboarted);
            } else if (lParam == ssEnding) {
                scan->SetScanStatus(ssEnded);
                scan->Search4DuplicateFolders = false;
            }
        } else if (message == WM_ScanClose && List != nullptr) {
            List->Remove(scan, true);
        }
    }

    Journal& journal_;
    platform::MessageTarget window_;
};

class FakeLook : public TScanLook {
public:
    int32_t ShowMsgDlg(const QString& text, int32_t kind) override
    {
        // Each dialog is kept as its kind and text, for example kind 3 with "Stop?" gives "3
        // Stop?". Every call returns Answer, which is yes unless the test changes it.
        Dialogs.append(QString::number(kind) + u' ' + text);
        return Answer;
    }
    float GetDpiScale() const override { return Scale; }
    void ShowHintWindow(const QString& text, const QRect& area, int32_t offset, int32_t showAfterMs,
                        int32_t hideAfterMs, bool fade) override
    {
        // The rectangle is written as Qt's left, top, right and bottom, where right and bottom are
        // inclusive: QRect(10, 20, 100, 30) reads [10,20,109,49].
        Hints.append(QStringLiteral("%1 [%2,%3,%4,%5] %6 %7 %8 %9")
                         .arg(text)
                         .arg(area.left())
                         .arg(area.top())
                         .arg(area.right())
                         .arg(area.bottom())
                         .arg(offset)
                         .arg(showAfterMs)
                         .arg(hideAfterMs)
                         .arg(fade));
    }
    void CancelHintWindow() override { Hints.append(QStringLiteral("cancel")); }

    int32_t Answer = kModalResultYes;
    float Scale = 1.0f;
    QStringList Dialogs;
    QStringList Hints;
};

// How a log record with a one-line detail reads.
inline QString LogRecord(const QString& message, const QString& dump)
{
    // For example, ("Create scan", "Search Id:42") gives "Desc: Create scan\r\nDump: [Search
    // Id:42]".
    return QStringLiteral("Desc: ") + message + QStringLiteral("\r\nDump: [") + dump + u']';
}

// Criteria of the three search modes, with Update run.
inline TScanCriteria IdenticalCriteria()
{
    TScanCriteria criteria;
    criteria.Mode = smIdentical;
    // Update runs after Mode is set so the derived fields, such as bModeIdentical, match the mode.
    criteria.Update();
    return criteria;
}

inline TScanCriteria MediaCriteria(bool images, bool videos, bool audios)
{
    TScanCriteria criteria;
    criteria.Mode = smMediaSimilarContent;
    // Sensibility starts at 3; a test that needs another level sets it and calls Update again.
    criteria.Sensibility = 3;
    criteria.Images = images;
    criteria.Videos = videos;
    criteria.Audios = audios;
    criteria.Update();
    return criteria;
}

// Scans on scripted pools with every fake in place, and a clock that only
// moves when the test says so.
class ScanFixture : public scanitemtest::ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        // The scan's clock reads only the fixture's now, so timings are exact: created at 1000,
        // page built at 4000 with 300 paused gives an identification time of 2700.
        SetScanTickSource([this] { return now.load(); });
        // The program's own English texts.
        auto lang = std::make_shared<TLang>(home.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(lang);
        services.MainWindow = &mainWindow;
        services.Look = &look;
        services.Makers = &makers;
        // End-of-scan automation only leaves an "automation" line, so tests can see whether and
        // when it ran.
        services.RunEndOfScanAutomation = [this](TScan&) { journal.Add(QStringLiteral("automation")); };
    }

    void TearDown() override
    {
        // The tick source captures this fixture, so it is removed before the fixture goes away.
        SetScanTickSource(nullptr);
        SetLang(nullptr);
        ScanItemFixture::TearDown();
    }

    std::unique_ptr<TScan> MakeScan(TScanCriteria criteria, ScanParams params = {}, const QStringList& paths = {})
    {
        // A SearchId of 0 is replaced by 7; a test that gives its own id, such as 42, keeps it.
        if (params.SearchId == 0)
            params.SearchId = 7;
        return std::make_unique<TScan>(nullptr, nullptr, std::move(params), std::move(criteria), paths, false,
                                       services);
    }

    // Gives the scan a page, a tab button and a grid, as the tab view does.
    void BuildPage(TScan& scan)
    {
        // OnPageBuilding runs before any view exists and OnPageBuilt after all three are assigned.
        // The scan owns the views; Page, Tab and Grid are raw copies that are valid only while
        // that scan lives.
        scan.OnPageBuilding();
        auto page = std::make_unique<FakePage>(journal);
        auto tab = std::make_unique<FakeTab>(journal);
        auto grid = std::make_unique<FakeGrid>(journal);
        Page = page.get();
        Tab = tab.get();
        Grid = grid.get();
        scan.Page = std::move(page);
        scan.ScanTab = std::move(tab);
        scan.Grid = std::move(grid);
        scan.OnPageBuilt();
    }

    // The cast holds because FakeMakers builds every pool as a ScriptedPool.
    ScriptedPool& Pool(TScan& scan, int32_t kind) { return static_cast<ScriptedPool&>(*scan.Pools[size_t(kind)]); }

    // Delivers every posted message, also those posted while delivering.
    static void Deliver()
    {
        // Ten rounds let messages posted by a handler in one round be delivered in a later one; a
        // chain deeper than ten stays queued.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::sendPostedEvents();
    }

    // Runs the event loop (messages and timers) until `done` holds or `ms`
    // pass; whether it held.
    template <class Predicate>
    static bool DeliverUntil(Predicate done, int ms = 10000)
    {
        // Each round processes events for up to 5 ms and then sleeps 1 ms. The time is checked
        // before each round, so after the default 10 s it returns false.
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Atomic and read with load() by the tick source; a test moves the clock by assigning it.
    std::atomic<uint64_t> now{1000};
    // Declared before makers and mainWindow, which hold references to it, so it is built first and
    // destroyed last.
    Journal journal;
    FakeMakers makers{journal};
    FakeMainWindow mainWindow{journal};
    FakeLook look;
    TScanServices services;
    FakePage* Page = nullptr;
    FakeTab* Tab = nullptr;
    FakeGrid* Grid = nullptr;
};

} // namespace scantest
