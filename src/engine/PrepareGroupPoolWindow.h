#pragma once

#include "platform/Messages.h"

#include <QString>

#include <cstdint>

// What the identification threads tell their window. A thread never touches
// the window: it posts its reports to the window's message target, which
// hands them to the window on the main thread in the order each thread
// posted them.

// Posted to the window's target: a progress report, the payload a
// TPrepareGroupPoolProgress.
constexpr uint32_t WM_PREPARE_PROGRESS = platform::WM_USER + 40;
// Posted to the window's target as a thread's very last message, after its
// last progress report: wParam the thread's device index.
constexpr uint32_t WM_PREPARE_THREAD_END = platform::WM_USER + 41;

// One thread's report: what it counted since its previous report, and what
// it reads now.
struct TPrepareGroupPoolProgress : platform::MessagePayload {
    int32_t DeviceIndex = -1;
    uint32_t FilesFound = 0;
    uint32_t FoldersWalked = 0;
    uint32_t FilesKept = 0;
    QString Folder;
    QString File; // empty while a folder is read
};

// The identification window as its threads see it. Both calls run on the
// main thread.
class TPrepareGroupPoolWindow {
public:
    virtual ~TPrepareGroupPoolWindow() = default;

    // Adds the thread's increments to the window's counters and shows the
    // path being read; the system is kept awake while reports come.
    virtual void DisplayUpdate(const TPrepareGroupPoolProgress& progress) = 0;
    // The thread of this device has ended; its last report came just before.
    virtual void DeviceThreadEnded(int32_t deviceIndex) = 0;
};

// The window's message target: delivers the threads' messages to the
// window. Lives on the main thread, as long as the window does.
class TPrepareGroupPoolMessages : public platform::MessageTarget {
public:
    explicit TPrepareGroupPoolMessages(TPrepareGroupPoolWindow& window);

protected:
    void handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam,
                       std::unique_ptr<platform::MessagePayload> payload) override;

private:
    TPrepareGroupPoolWindow& m_window;
};
