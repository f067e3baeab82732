#pragma once

// The "Same content" highlight of the results grid, on a worker thread: the
// grid counts as busy while it runs (no file job, no other long command, no
// change of the groups), the main thread stays free, and the user may stop
// it at any time. The end is announced on the main thread.

#include "platform/Messages.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

class TGridCommandSite;
class TScanGridModel;

class TScanGridContentPass {
public:
    // `done` runs on the main thread with whether the pass went to its end.
    TScanGridContentPass(TScanGridModel& model, std::function<void(bool finished)> done);
    ~TScanGridContentPass();
    TScanGridContentPass(const TScanGridContentPass&) = delete;
    TScanGridContentPass& operator=(const TScanGridContentPass&) = delete;

    // The scan's wait panel the pass shows when asked to: its cancel button
    // stops the pass after the group it is in.
    void SetPanel(TGridCommandSite* panel) { m_panel = panel; }
    // False, after the busy warning, when the grid is busy. With `showPanel`
    // the wait panel shows "Collecting data" and the files done of all.
    bool Start(bool showPanel = false);
    // Stops the pass before its next comparison; the groups done stay marked.
    void Cancel() { m_cancel = true; }
    bool IsRunning() const { return m_worker.joinable(); }
    // Files of the groups done so far, for a progress bar.
    int32_t FilesDone() const { return m_filesDone.load(); }

private:
    void Finish(bool finished);

    TScanGridModel& m_model;
    std::function<void(bool)> m_done;
    TGridCommandSite* m_panel = nullptr;
    bool m_panelShown = false;
    std::atomic<bool> m_cancel{false};
    std::atomic<int32_t> m_filesDone{0};
    platform::MessageTarget m_target;
    std::thread m_worker;
};
