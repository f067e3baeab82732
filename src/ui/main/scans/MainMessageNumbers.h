#pragma once

#include "engine/PrepareGroupPool.h"
#include "engine/PrepareGroupPoolWindow.h"
#include "engine/ScanDispatcher.h"
#include "engine/ScanViews.h"
#include "foundation/Logs.h"
#include "foundation/WaitForObjects.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupItemsUpdate.h"
#include "ui/main/scans/MainMessages.h"
#include "ui/results/ScanGrid.h"
#include "ui/scantab/ScanViewPage.h"

#include <array>
#include <cstdint>

// The numbered messages each target window receives, in one place. The
// numbers are defined beside their senders; one number may mean different
// things to different windows (1057 is a scan's status to the main window
// and a thumbnail to a results grid), never two things to one window, which
// the checks below keep so. A number a window does not list is consumed
// without effect. platform::WM_USER is 1024.
namespace message_numbers {

// The main window (TfMain::OnMessage), and the logger's records on it.
inline constexpr std::array kMainWindow = {
    WM_CLOSE,                 //   16 close; lParam kCloseExitFailure ends an unattended run with 1
    WM_ScanChangeStatus,      // 1057 wParam the scan, lParam the status to reach
    WM_ScanProgressTick,      // 1059 the progress timer
    WM_ScanClose,             // 1060 wParam the scan to remove
    WM_ReleaseStrings,        // 1061 the strings bank emptied once no scan is open
    WM_PrepareResult,         // 1062 wParam the identification window, lParam its outcome
    WM_ShowTip,               // 1064 wParam the kind of tip
    WM_LogLine,               // 1072 a record posted from another thread
    WM_NetworkDiscoveryEnded, // 1097
    WM_NetworkDiscoveryTick,  // 1104
};

// A results grid (TScanGrid's message target).
inline constexpr std::array kResultsGrid = {
    WM_GridThumbnailReady,   // 1057 wParam the file
    WM_GridThumbnailsDone,   // 1058
    WM_GridInfoDone,         // 1059
    WM_GridMetadataReady,    // 1060 wParam the file
    WM_GridSetFocus,         // 1061
    WM_GridEqualizeColumns,  // 1062 wParam the column
    WM_GridSearchingTick,    // 1063
};

// A scan's message window (TWM_Dispatcher).
inline constexpr std::array kScanDispatcher = {
    WM_SCAN_PROGRESS, // 1058 wParam the workers, lParam those paused
    WM_SCAN_CALL,     // 1061 wParam the pool to compare
    WM_SCAN_TOGGLE,   // 1062 the duplicate-folders button
    WM_SCAN_GROUPS,   // 1063 a batch of results
};

// The identification window (TfPrepareGroopPool).
inline constexpr std::array kIdentificationWindow = {
    WM_PREPARE_PROGRESS,   // 1064
    WM_PREPARE_THREAD_END, // 1065
};

// A scan page's wait panel.
inline constexpr std::array kWaitPanel = {
    WM_WaitSetProgress,  // 1080 wParam done, lParam total
    WM_WaitStepProgress, // 1081 lParam the step
};

// The owner window of a handle watcher that has no callback.
inline constexpr std::array kWaitOwner = {
    WM_WaitForObjects, // 1041 wParam the handle, lParam the report kind
};

template <size_t N>
constexpr bool distinct(const std::array<uint32_t, N>& numbers)
{
    for (size_t i = 0; i < N; ++i)
        for (size_t j = i + 1; j < N; ++j)
            if (numbers[i] == numbers[j])
                return false;
    return true;
}

static_assert(distinct(kMainWindow), "a number means two things to the main window");
static_assert(distinct(kResultsGrid), "a number means two things to a results grid");
static_assert(distinct(kScanDispatcher), "a number means two things to a scan's message window");
static_assert(distinct(kIdentificationWindow), "a number means two things to the identification window");
static_assert(distinct(kWaitPanel), "a number means two things to the wait panel");

} // namespace message_numbers
