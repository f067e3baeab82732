#pragma once

#include "platform/Messages.h"

#include <cstdint>
#include <memory>

class TScan;

// To a scan's message window: run the comparison of the pool given as
// wParam (lParam 0).
constexpr uint32_t WM_SCAN_CALL = platform::WM_USER + 37;
// To a scan's message window: press the duplicate-folders button of an
// identical-files search (wParam and lParam 0).
constexpr uint32_t WM_SCAN_TOGGLE = platform::WM_USER + 38;

// The hidden message window of one scan. Workers never touch windows: what
// they need done on the main thread they post here, and the window does it:
// the pause progress (WM_SCAN_PROGRESS), the start of a pool (WM_SCAN_CALL),
// the duplicate-folders button (WM_SCAN_TOGGLE) and the batches of results
// (WM_SCAN_GROUPS). Lives exactly as long as its scan, on the main thread;
// messages still queued when it goes are dropped with it.
class TWM_Dispatcher : public platform::MessageTarget {
public:
    explicit TWM_Dispatcher(TScan& scan);

protected:
    void handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam,
                       std::unique_ptr<platform::MessagePayload> payload) override;

private:
    void Dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam,
                  std::unique_ptr<platform::MessagePayload> payload);

    TScan& m_scan;
};
