#pragma once

// What a scan asks of the windows around it: its page, its tab button and
// results grid (built by the scan tab view), the strip of tab buttons, the
// main window and the look. The scan engine runs without any window; the user
// interface implements these on the main thread, and every call below is
// made on the main thread unless its comment says otherwise.

#include "platform/Messages.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <vector>

class TCrashFiles;
class TGroupItems;
class TScan;
class TScanItem;
struct TGroupsUpdate;

// Messages the scan posts to the main window. wParam is the scan.
constexpr uint32_t WM_ScanChangeStatus = 1057; // lParam the status to reach: 2, 4 or 6
constexpr uint32_t WM_ScanClose = 1060;        // remove the scan from the open scans
constexpr uint32_t WM_ShowTip = 1064;          // wParam the kind of tip, lParam 0
// The unattended end asks the main window to close, as its close button would.
constexpr uint32_t WM_CLOSE = 16;
// WM_CLOSE's lParam when the program is to end with a failure code (an
// unattended run whose work was not all done).
constexpr intptr_t kCloseExitFailure = 1;

// Posted to a results grid when its scan becomes the visible one.
constexpr uint32_t WM_GridSetFocus = 1061;

// The message dialog's kinds and its Yes answer.
constexpr int32_t kMsgDlgWarning = 0;
constexpr int32_t kMsgDlgConfirmation = 3;
constexpr int32_t kModalResultYes = 6;

// The buttons of a scan's page.
enum class eScanButton {
    Stop,
    Pause,
    Images,
    Videos,
    Audios,
    Files,
    Folders,
};

// The page of one scan: its buttons, progress, counters, times and panels.
class TScanPageView {
public:
    virtual ~TScanPageView() = default;

    virtual bool IsVisible() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;

    // Speed buttons: enabled or not, pressed (down) or not.
    virtual bool IsButtonEnabled(eScanButton button) const = 0;
    virtual void SetButtonEnabled(eScanButton button, bool enabled) = 0;
    virtual bool IsButtonDown(eScanButton button) const = 0;
    virtual void SetButtonDown(eScanButton button, bool down) = 0;

    // The bar of paused worker threads while the scan pauses.
    virtual void SetPauseProgressVisible(bool visible) = 0;
    virtual void SetPauseProgressMax(int32_t maximum) = 0;
    virtual void SetPauseProgressPosition(int32_t position) = 0;

    // The percentage text and the fill of the progress frame: the frame's
    // inner width is its client width less twice its bevel; `scaled` picks
    // the fill drawn for a scaled screen.
    virtual void SetPercentText(const QString& text) = 0;
    virtual int32_t ProgressInnerWidth() const = 0;
    virtual void SetProgressFill(int32_t width, bool scaled) = 0;

    // The time display: the value's mode tag (0 elapsed, 1 remaining), its
    // caption and text, and the duration text of a number of milliseconds.
    virtual int32_t TimeValueMode() const = 0;
    virtual void SetTimeValueMode(int32_t mode) = 0;
    virtual void SetTimeCaption(const QString& text) = 0;
    virtual void SetTimeValue(const QString& text) = 0;
    virtual QString DurationText(int64_t ms) const = 0;

    // The files and volume displays: the value's mode tag (0 duplicated,
    // 1 all) and its caption.
    virtual int32_t FilesValueMode() const = 0;
    virtual void SetFilesValueMode(int32_t mode) = 0;
    virtual void SetFilesCaption(const QString& text) = 0;
    virtual int32_t VolumeValueMode() const = 0;
    virtual void SetVolumeValueMode(int32_t mode) = 0;
    virtual void SetVolumeCaption(const QString& text) = 0;

    // The hint text of the page's hint source.
    virtual QString HintSourceText() const = 0;

    // The duplicate-type chart exists and the statistics sheet is shown.
    virtual bool IsDuplicateTypesChartShown() const = 0;
    // Recomputes that chart with the chart option's state.
    virtual void RecomputeDuplicateTypesChart(int32_t maxRows) = 0;
    // The grid shows other groups: the duplicate-type chart, once made,
    // counts them again.
    virtual void UpdateStatistics() {}

    // The developer label; hidden until first shown.
    virtual void ShowDebugLabel(const QString& text) = 0;

    // The side panel (reduced at width 10) and its popup menu item.
    virtual int32_t SidePanelWidth() const = 0;
    virtual void SetSidePanelWidth(int32_t width) = 0;
    virtual void SetPanelSizeItemCaption(const QString& text) = 0;

    // The position of the cell-size track bar.
    virtual int32_t CellSizePosition() const = 0;
    virtual void SetCellSizePosition(int32_t position) = 0;

    // Refreshes of the page's texts.
    virtual void RefreshVolume() = 0;
    virtual void RefreshCounters() = 0;
    virtual void RefreshStatisticsPanel() = 0;
    // Every text of the page and of its tab button; `index` is the scan's
    // place among the open scans.
    virtual void RefreshTab(int32_t index) = 0;

    // What the results grid asks of the page while it works.
    // The wait panel over the grid during a long job of the grid: shown with
    // its text and the flag its cancel button raises (none for a job that
    // cannot be stopped), or hidden; its bar at done of total, or moved on.
    virtual void ShowWaitPanel(bool show, const QString& text, std::atomic<bool>* cancelFlag) = 0;
    virtual void SetWaitProgress(int32_t done, int32_t total) = 0;
    virtual void StepWaitProgress(int32_t step) = 0;
    // The status bar: the selection's count and volume, and the item under
    // the mouse (none clears it).
    virtual void SetStatusBarSelection(int32_t count, uint64_t volume) = 0;
    virtual void SetStatusBarItem(const TScanItem* item) = 0;
    // The details panel of the item whose cell the mouse rests on; both
    // rectangles in the coordinates of the grid's parent.
    virtual void ShowItemDetails(const QRect& gridArea, const QRect& cell, const TScanItem* item) = 0;
    virtual void HideItemDetails() = 0;
    // The metadata list of the selected item; empty names hide it.
    virtual void ShowMetadataGrid(const QStringList& names, const QStringList& values, const QStringList& gps) = 0;
    virtual void HideMetadataGrid() = 0;
    // The cell-size track bar moved to `position`.
    virtual void CellsSizeChanged(int32_t position) = 0;
};

// The scan's button in the strip of tabs.
class TScanTabView {
public:
    virtual ~TScanTabView() = default;

    virtual QString GetCaption() const = 0;
    virtual void SetProgress(int32_t percent) = 0;
    virtual void SetActive() = 0;
    virtual void SetInactive() = 0;
    // Hooks at status changes.
    virtual void OnScanRun() = 0;
    virtual void OnScanStopped() = 0;
    virtual void OnScanEnded() = 0;

    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual void SetPosition(int32_t left, int32_t top) = 0;
};

// The strip above the results in which the tab buttons flow.
class TScanTabStrip {
public:
    virtual ~TScanTabStrip() = default;

    virtual int32_t Width() const = 0;
    // Its minimum height constraint.
    virtual int32_t MinHeight() const = 0;
    virtual void SetHeight(int32_t height) = 0;
};

// The main window's results area, in which the tab view builds a scan's
// page. The engine only hands it on.
class TScanPageHost {
public:
    virtual ~TScanPageHost() = default;
};

// The results grid of one scan.
class TScanGridView {
public:
    virtual ~TScanGridView() = default;

    // A file job runs, or the scan's wait panel is shown.
    virtual bool IsJobRunning() const = 0;
    // Stops what keeps the grid busy as its own stop does: a file job after
    // the file at hand (the rest stay as they are), the content highlight
    // after its group. Their ends still come through the main thread.
    virtual void StopTasks() {}
    // Whether the grid holds a group already.
    virtual bool HasGroups() const = 0;
    // The waiting animation shown until the first group arrives.
    virtual void StartWaitTimer() = 0;
    virtual void StopWaitTimer() = 0;
    virtual void SelectionChanged(bool noProperties) = 0;
    virtual void ShowHideGroupsByKind(int32_t kind, bool hide, bool duplicateFolders) = 0;
    virtual void HideEmptiedGroups(bool hide) = 0;
    virtual void ShowSelectItemsForm() = 0;
    virtual void HideSelectItemsForm() = 0;
    // The cell-size step 0 to 4 of the page's track bar; a grid without
    // sizes ignores it.
    virtual void SetCellsSize(int32_t) {}
    // The page's text and look refreshes: the metadata of an item (none
    // clears it), the popup's captions, the theme's colours, and the
    // interval of the searching animation, set without starting its timer.
    virtual void ShowItemProperties(const TScanItem*) {}
    virtual void UpdateMenuCaptions() {}
    virtual void ApplyThemeColor() {}
    virtual void SetSearchingTimerInterval(int32_t) {}
    // The picture of the item's file type in the size kind's icon size
    // (2 the large one); none when the grid has no icons.
    virtual QImage ItemIcon(const TScanItem&, int32_t) const { return {}; }
    // The groups the grid shows, in their order; none for a grid without
    // such a list.
    virtual const std::vector<TGroupItems*>* ShownGroups() const { return nullptr; }
    // Takes in a batch of results: new groups into its shown or hidden list,
    // grouped items counted. The batch stays the caller's.
    virtual void TakeBatch(const TGroupsUpdate& batch) = 0;
    // What the page's counters show: the groups taken in, the files in
    // them, their whole volume and the volume of their master files.
    virtual uint32_t GroupsAdded() const = 0;
    virtual uint32_t FilesInGroups() const = 0;
    virtual uint64_t VolumeOfGroups() const = 0;
    virtual uint64_t VolumeOfMasters() const = 0;
    // The grid's own message target (WM_GridSetFocus).
    virtual platform::WindowHandle Handle() const = 0;
};

// What the scans use of the main window.
class TScanMainWindow {
public:
    virtual ~TScanMainWindow() = default;

    // Receives WM_ScanChangeStatus, WM_ScanClose and WM_ShowTip. Any
    // thread: pools report their end from their workers.
    virtual platform::WindowHandle Handle() const = 0;
    // The shared media player.
    virtual bool IsMediaPlaying() const = 0;
    virtual void StopMediaPlayer() = 0;
    // The hint check box cbShowHint.
    virtual bool IsShowHintChecked() const = 0;
    // The width of the left reference panel pLeftRef.
    virtual int32_t LeftRefWidth() const = 0;
    // The start page tsScanConfig and the results page tsScanResult.
    virtual void ShowStartPage() = 0;
    virtual void ShowResultsPage() = 0;
    // Marks the scan as running: progress timer, report text.
    virtual void SetScanRunningState(TScan& scan) = 0;
    // The screen cursor: the hourglass or the default one.
    virtual void SetBusyCursor(bool busy) = 0;
    // The window's frame on the screen.
    virtual QRect Bounds() const = 0;
    // Sends a thread-crash counter to the web service. Any thread; it must
    // not wait for the main thread.
    virtual void SendThreadCrashEventToServer(const QString& text) = 0;
    // The run's crash bookkeeping; none for a window without one.
    virtual TCrashFiles* CrashFiles() const { return nullptr; }
};

// What the scans use of the look.
class TScanLook {
public:
    virtual ~TScanLook() = default;

    // The program's message dialog, modal; answers its modal result.
    virtual int32_t ShowMsgDlg(const QString& text, int32_t kind) = 0;
    // Screen pixels per inch over 96; 1.0 on an unscaled screen.
    virtual float GetDpiScale() const = 0;
    // The program's hint window: shown near `area` (moved by `offset`) once
    // `showAfterMs` have passed, hidden after `hideAfterMs`, fading when
    // asked. A new hint or the cancel replaces a pending or shown one.
    virtual void ShowHintWindow(const QString& text, const QRect& area, int32_t offset, int32_t showAfterMs,
                                int32_t hideAfterMs, bool fade) = 0;
    virtual void CancelHintWindow() = 0;
};
