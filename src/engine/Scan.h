#pragma once

#include "engine/Scan2DuplicateFolders.h"
#include "engine/ScanFileX.h"
#include "engine/ScanParams.h"
#include "engine/ScanViews.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanSkips.h"
#include "platform/Messages.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TForceSimilarity;
class TScanFoldersFinder;
class TScanMakers;
class TScanResultsGrid;
class TScanWpd;
class TWM_Dispatcher;
class TScanItem;
struct TGroupsUpdate;
struct TRemainingRing;

// What every scan of a run is given by the list of open scans. The three
// pointers are never null.
struct TScanServices {
    TScanMainWindow* MainWindow = nullptr;
    TScanLook* Look = nullptr;
    TScanMakers* Makers = nullptr;
    // The end-of-scan automation, run when a scan ends without a pending
    // close; none while it is empty.
    std::function<void(TScan&)> RunEndOfScanAutomation;
};

// One search: its parameters and criteria, its four comparison pools, its
// message window, its status and the timing of its phases. Created and
// destroyed on the main thread by the list of open scans; the pools and
// their workers keep a plain pointer to it.
//
// Threads: every status change and every page change runs on the main
// thread. Workers read the records, take Lock() around changes of their
// pools, report through OnGroupPoolChangeStatus and post to the message
// window; they write nothing else here.
class TScan final : public TGroupPoolScan, public TScanFileXScan, public TDuplicateFoldersScan {
public:
    // `params` and `criteria` become the scan's and are not written again.
    // The tab strip and the results area may be null for a scan without
    // windows.
    TScan(TScanTabStrip* tabStrip, TScanPageHost* pageHost, ScanParams params, TScanCriteria criteria,
          const QStringList& paths, bool bAutoStarted, const TScanServices& services);
    // Neither stops the pools nor waits: the caller makes sure the scan is
    // not comparing (ended with an idle grid, or never started).
    ~TScan() override;
    TScan(const TScan&) = delete;
    TScan& operator=(const TScan&) = delete;

    // What the pools ask of their scan.
    std::recursive_mutex& Lock() override;
    void OnGroupPoolChangeStatus(int32_t status) override;
    platform::WindowHandle Dispatcher() const override;
    const TScanCriteria& Criteria() const override;
    int32_t NumMaxThread() const override;
    uint32_t ItemDateType() const override;
    int32_t HashAlgo() const override;
    bool RegroupEmptyMetadata() const override { return Params.RegroupEmptyMetadata; }
    bool CompareCodecByFamily() const override { return Params.CompareCodecByFamily; }
    QString WpdShellPath(const QString& deviceName, const QString& itemPath) const override;
    TWpdCopier* WpdCopier() const override;
    TScanSkips* Skips() override { return &SkippedItems; }
    bool IsForcedPair(const TScanItem& a, const TScanItem& b) const override;
    TCrashFiles* CrashFiles() const override;
    // Any thread: a worker died on an exception while processing an item.
    void SendThreadCrashEvent(const QString& text) override;

    // What the identical-files pool asks of its scan.
    bool SearchFilesMode() const override;
    bool FoldersPhase() const override;
    TExactFolderSearch* FolderSearch() const override;

    // What the duplicate-folders search asks of its scan.
    QStringList ScanPaths() const override;
    bool FollowJunctionPoints() const override;
    uint32_t FoldersWalkedCount() const override;

    // Worker threads per pool: the parameters' limit, else the processor count.
    int32_t GetNumThreads() const;
    // Every comparable item of the four pools, in kind order.
    void CollectItems(std::vector<TScanItem*>& list) const;

    // Status and pool sequencing. The comparison starts on the main thread
    // once identification has ended (or was cut short by the user).
    void SetScanStatus(int32_t status);
    TGroupPool* GetNextPool();
    void Start(bool startedEarly);
    void Stop(bool close);
    void PauseResume();
    // The user wants the scan's tab closed.
    void RequestClose();
    // Aborted or ended; with `checkGrid` also no job runs on the grid.
    bool IsEnded(bool checkGrid) const;
    // Any thread.
    void PostToDispatcher(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void ChangeZoom(int32_t delta);
    TScanMainWindow& MainWindow() const { return *m_services.MainWindow; }

    // The page's handlers.
    void OnStopButtonClick();
    void OnPauseButtonClick();
    void OnKindButtonClick(int32_t kind);
    void OnFilesButtonClick();
    void OnFoldersButtonClick();
    void TogglePanel();
    // The side panel is at its reduced width.
    bool IsPanelReduced() const;
    void EnlargePanel();
    void ReducePanel();
    // The page's display handlers: the hint of its hint source, and the
    // time, files and volume values, which switch what they show on a click.
    void OnHintSourceEnter();
    void OnHintSourceLeave();
    void OnTimeValueClick();
    void OnFilesValueClick();
    void OnVolumeValueClick();

    // Shows this scan's page; the pages of the other scans stay as they are.
    void ShowPage();
    // The readable criteria and parameters of the scan, for the crash
    // bookkeeping of the running scan.
    QString GetReportText(bool bShort) const;

    // Progress, volume and the results of the pools.
    void RefreshProgress(bool finished);
    // The time display at `percent` done; feeds the remaining-time estimate.
    void RefreshTimes(float percent);
    void AddVolume(uint64_t bytes);
    // A batch of results on the main thread; null only refreshes the counters.
    void AddResultGroups(std::unique_ptr<TGroupsUpdate> batch);

    // The tab view's side of building the page: the comparison phase starts
    // before the page is built (identification time taken, pauses reset);
    // once built, the page takes the scan's status and the scan counts its
    // items to compare.
    void OnPageBuilding();
    void OnPageBuilt();

    // Milliseconds spent searching, pauses left out.
    int64_t ElapsedMs(uint64_t now) const;

    // Written only through SetScanStatus; read by any thread.
    std::atomic<int32_t> ScanStatus{ssWaitingRun};
    std::unique_ptr<TScanWpd> Wpd;
    TScanTabStrip* const TabStrip;
    TScanPageHost* const PageHost;
    // Built and set by the scan tab view; the scan destroys them.
    std::unique_ptr<TScanGridView> Grid;
    std::unique_ptr<TScanPageView> Page;
    std::unique_ptr<TScanTabView> ScanTab;
    // The grid's side used at the end of the scan; set with Grid, not owned.
    TScanResultsGrid* Results = nullptr;
    std::unique_ptr<TRemainingRing> SpeedRing;
    // The pool chosen last; written by whichever thread reports a pool's end.
    std::atomic<TGroupPool*> CurrentPool{nullptr};
    bool bPageBuilt = false;
    bool bCloseAfterStop = false;
    float LastPercent = 0;
    // The duplicate-folders search is the running phase.
    std::atomic<bool> Search4DuplicateFolders{false};
    // The order codes of the files in a group and of the groups.
    std::atomic<int32_t> ItemOrder{0};
    int32_t GroupOrder = -5;
    std::unique_ptr<TForceSimilarity> ForceSimilarity;
    const bool bAutoStarted;
    bool bStartedEarly = false;
    uint64_t CreateTick = 0;
    uint64_t IdentificationDuration = 0;
    uint64_t PauseTick = 0; // not 0 only while a pause is in progress
    uint64_t PausedTime = 0;
    uint64_t CompareStartTick = 0;
    uint64_t EndTick = 0;
    uint64_t FoldersStartTick = 0;
    uint64_t FoldersEndTick = 0;
    uint64_t Volume = 0;
    std::atomic<uint32_t> FoldersWalked{0};
    TScanItem* DetailsItem = nullptr;
    const ScanParams Params;
    // Exactly four, the index being the media kind.
    std::vector<std::unique_ptr<TGroupPool>> Pools;
    int64_t ItemsToCompare = 0;
    QStringList Paths;
    // Only in an identical-files search.
    std::unique_ptr<TScanFoldersFinder> FoldersFinder;
    // Items left out by the walk and the comparison, counted by reason for
    // the end of the scan.
    TScanSkips SkippedItems;

private:
    friend class TWM_Dispatcher;

    void AddPauseToPausedTime();
    void PostToMainWindow(uint32_t message, intptr_t lParam);
    void PostPoolStart(TGroupPool* pool);
    // A button of the page; without a page every button counts as up.
    bool IsPageButtonDown(eScanButton button) const;
    // The message window's side of WM_SCAN_CALL.
    void RunPoolStart(TGroupPool* pool);

    const TScanCriteria m_criteria;
    TScanServices m_services;
    const int32_t m_hashAlgo;
    std::recursive_mutex m_lock;
    std::unique_ptr<TWM_Dispatcher> m_dispatcher;
    // WM_SCAN_CALL messages posted and not yet handled.
    std::atomic<int32_t> m_pendingPoolStarts{0};
};

// The search id, for log details.
QString ScanIdText(const TScan& scan);
