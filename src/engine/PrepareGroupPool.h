#pragma once

#include "engine/PrepareGroupPoolScan.h"
#include "engine/PrepareGroupPoolThread.h"
#include "engine/PrepareGroupPoolWindow.h"
#include "engine/ScanList.h"
#include "engine/ScanViews.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TScan;

// Posted to the main window when the identification is over: wParam the
// identification window, lParam its outcome (State).
constexpr uint32_t WM_PrepareResult = 1062;
// Posted to the main window after a cancelled or empty scan was removed.
constexpr uint32_t WM_ReleaseStrings = 1061;

// Outcomes of an identification.
constexpr int32_t kPrepareFinished = 0;
constexpr int32_t kPrepareStartedEarly = 1;
constexpr int32_t kPrepareCancelled = 2;
constexpr int32_t kPrepareNothingToSearch = 3;

// What the identification asks of the main window besides what a scan asks.
class TPrepareGroupPoolMainWindow : public TScanMainWindow {
public:
    // Once the main window has accepted to close, the identification posts
    // nothing more and leaves its window to the list of open scans.
    virtual bool IsCloseAccepted() const = 0;
    // Keeps the system awake, at most every 20 s unless forced.
    virtual void KeepSystemAwakeTick(bool forced) = 0;
};

// The identification window on screen: it lays itself out, takes its look
// and its fixed texts, and hands its three buttons to bCancelClick,
// bScanClick and bPauseClick. Main thread only.
class TPrepareGroupPoolDisplay {
public:
    virtual ~TPrepareGroupPoolDisplay() = default;

    virtual void SetCaption(const QString& text) = 0;
    // How many characters the label of the path being read can show.
    virtual int32_t MaxChars() const = 0;
    virtual void ShowCounters(const QString& filesFound, const QString& filesKept) = 0;
    virtual void ShowFileInProgress(const QString& text) = 0;
    virtual void SetPauseText(const QString& text) = 0;
    virtual void DisableButtons() = 0;
    // The searching animation.
    virtual void SetAnimationRunning(bool running) = 0;
    // Shows the window; the main window stops being topmost, without being
    // activated, moved or sized.
    virtual void Show() = 0;
    // Hides the window for good.
    virtual void Close() = 0;
};

// What the user chose to search: the checked folders of the folder tree, and
// the location view's lists of single files.
struct TPrepareGroupPoolSources {
    std::vector<TPathToScan> CheckedPaths;
    QStringList SearchFiles;  // "Search for files", with SearchFilesMode
    QStringList CompareFiles; // "Compare files", with CompareFilesMode
    const TCrashFiles* CrashFiles = nullptr;
    // The object id that the folder tree keeps for a checked device folder
    // ("#" + device name + "/" + path inside it); nullopt when the tree has
    // no such node, or none is given.
    std::function<std::optional<QString>(const QString&)> FindDeviceObject;
};

// The first phase of every scan: creates the scan in the list of open scans,
// one identification thread per device of the disk list, and gives each the
// paths (or the listed files) on its device. It shows the threads' progress
// once identification lasts more than one second, lets the user pause,
// cancel or compare at once, and when the last thread ends posts
// WM_PrepareResult to the main window and closes.
//
// Created with new, on the main thread. Closing destroys the object once the
// messages already posted have been handled; the receiver of
// WM_PrepareResult finds the scan through ScanList::Forms and never reads
// the window itself. While it is open, the list of open scans may destroy it.
class TfPrepareGroopPool final : public TIdentificationWindow,
                                 public TPrepareGroupPoolWindow,
                                 public TPrepareGroupPoolScan {
public:
    TfPrepareGroopPool(ScanList& list, TPrepareGroupPoolMainWindow& mainWindow,
                       std::unique_ptr<TPrepareGroupPoolDisplay> display, bool bAutoStarted, TScanCriteria criteria,
                       ScanParams params, TPrepareGroupPoolSources sources);
    // Stops every thread; a cancelled or empty scan leaves the list of open
    // scans (WM_ReleaseStrings follows).
    ~TfPrepareGroopPool() override;
    TfPrepareGroopPool(const TfPrepareGroopPool&) = delete;
    TfPrepareGroopPool& operator=(const TfPrepareGroopPool&) = delete;

    // Starts the threads that got work; with nothing to search reports
    // outcome 3 and closes. False once threads run.
    bool StartDevicePathsThreads();

    // The buttons.
    void bCancelClick();
    void bScanClick();
    void bPauseClick();

    int32_t State() const { return m_state; }
    TScan* Scan() const { return m_scan; }
    bool IsPaused() const { return m_paused; }

    // What the threads report, on the main thread.
    void DisplayUpdate(const TPrepareGroupPoolProgress& progress) override;
    void DeviceThreadEnded(int32_t deviceIndex) override;

    // What the threads read of their scan.
    const ScanParams& Params() const override;
    const TScanCriteria& Criteria() const override;
    TGroupPool& Pool(int32_t index) override;
    const QStringList& SearchFiles() const override;
    const TCrashFiles* CrashFiles() const override;
    platform::VisitedFolders& VisitedFolders() override;
    TPrepareGroupPoolWpd* Wpd() override;
    TScanSkips* Skips() override;

private:
    // Gives every device's thread its work; false when none got any.
    bool CreateDevicesPath();
    // Cancel and compare-now: wake paused threads and stop them all.
    void StopThreads(int32_t state);
    void tStatusTimer();
    void PostToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void Close();

    ScanList& m_list;
    TPrepareGroupPoolMainWindow& m_mainWindow;
    std::unique_ptr<TPrepareGroupPoolDisplay> m_display;
    TPrepareGroupPoolSources m_sources;
    int32_t m_state = kPrepareFinished;
    TScan* m_scan = nullptr;
    std::unique_ptr<platform::VisitedFolders> m_visited;
    // The walks of the scan's portable devices; null when it has no client.
    std::unique_ptr<TPrepareGroupPoolWpd> m_deviceWalks;
    std::vector<std::unique_ptr<TDevicePathsTh>> m_threads;
    uint32_t m_threadsWithWork = 0;
    uint32_t m_runningThreads = 0;
    uint32_t m_filesFound = 0;
    uint32_t m_foldersWalked = 0;
    uint32_t m_filesKept = 0;
    bool m_paused = false;
    bool m_closed = false;
    QTimer m_statusTimer;
    // Last: the threads' messages stop reaching the window first.
    std::unique_ptr<TPrepareGroupPoolMessages> m_messages;
};

// The label's text for the path being read: folder + "/" + file (the folder
// alone without a file). Longer than `maxChars`, it keeps the folder up to
// its third separator, then "/…/" and the end of the file name.
QString FileInProgressText(const QString& folder, const QString& file, int32_t maxChars);
