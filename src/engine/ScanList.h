#pragma once

#include "engine/Scan.h"
#include "engine/ScanParams.h"
#include "model/ScanGroupCriteria.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TScanPageHost;
class TScanTabStrip;

// A file identification window as the list of open scans knows it: the
// list destroys the windows still open at exit.
class TIdentificationWindow {
public:
    virtual ~TIdentificationWindow() = default;
};

// The open scans of the run, kept by the main window; main thread only.
// It creates every scan with the identification window that feeds it, keeps
// the windows still identifying, shows one scan at a time, flows the tab
// buttons in their strip and closes scans. Leaving the list always destroys
// the scan.
class ScanList {
public:
    // The results area and the strip of tabs may be null for scans without
    // windows; the services' pointers may not.
    ScanList(TScanPageHost* pageHost, TScanTabStrip* tabStrip, TScanServices services);
    // Ends what EndAll has not ended yet.
    ~ScanList();
    ScanList(const ScanList&) = delete;
    ScanList& operator=(const ScanList&) = delete;

    // A new scan fed by `window`.
    TScan* Add(TIdentificationWindow* window, ScanParams params, TScanCriteria criteria, const QStringList& paths,
               bool bAutoStarted);
    // Destroys the scan; with `bActivateOther` shows another one, or the
    // start page when no scan with results is left. A scan that is not in
    // the list is left alone.
    void Remove(TScan* scan, bool bActivateOther);
    // The window's identification has reported its result.
    void RemoveForm(TIdentificationWindow* window);
    // Destroys the window, then its scan.
    void RemoveFormAndScan(TIdentificationWindow* window);
    // Makes the scan the visible one.
    void Activate(TScan* scan);
    // The first scan whose page is built and visible; null when none is.
    TScan* GetActive() const;
    // Closes the scans that have ended with an idle grid; with `bWait` stops
    // the others and closes them once they have ended, running the event
    // loop meanwhile.
    void CloseAll(bool bActivate, bool bWait);
    // Closes every identification window with its scan, then stops every
    // scan and closes it once it has ended. The scans' ends come through
    // the main window's messages: it must still take them.
    void EndAll();
    // EndAll has begun: the run is ending.
    bool IsEnding() const { return m_ending; }
    void ArrangeTabs();

    // All scans, or those whose identification has reported.
    int32_t Count(bool bAll) const;
    // Scans still searching, or ended with a job running on their grid.
    int32_t CountBusy() const;
    int32_t CountIdle() const;
    int32_t CountBusyGrids() const;
    // Stops every grid's tasks as their own stop does; the grids stay busy
    // until the tasks' ends have come.
    void StopGridTasks();
    TScan* GetScan(int32_t index) const;

    void RefreshStatisticsPanels();
    void RefreshTabs();
    void FilterAllGrids(bool hide);

    // How long CloseAll with wait gives each scan to end before it logs and
    // leaves the scan open.
    int32_t CloseWaitLimitMs = 120000;

    std::vector<std::unique_ptr<TScan>> Scans;
    // The identification windows still open, each with the scan it feeds.
    struct FormEntry {
        TIdentificationWindow* Window;
        TScan* Scan;
    };
    std::vector<FormEntry> Forms;
    int32_t AddedCount = 0;
    TScanPageHost* const PageHost;
    TScanTabStrip* const TabStrip;

private:
    int32_t IndexOf(const TScan* scan) const;
    // Takes the scan out of the list and destroys it.
    void Destroy(TScan* scan);
    // Stops the scan and runs the event loop until it has ended with an
    // idle grid, or at once when it never started comparing and no
    // identification window feeds it; false after the time limit. The scan
    // may be closed by a message meanwhile: true then too.
    bool WaitUntilEnded(TScan* scan);

    TScanServices m_services;
    bool m_ending = false;
};
