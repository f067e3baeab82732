/*
 * Hands the identification threads' posted messages to the window on the main thread. A progress
 * message is passed on only when its payload casts to TPrepareGroupPoolProgress. A thread-end
 * message passes the device index carried in wParam, and any other message is ignored.
 */
#include "engine/PrepareGroupPoolWindow.h"

TPrepareGroupPoolMessages::TPrepareGroupPoolMessages(TPrepareGroupPoolWindow& window)
    : m_window(window)
{
}

void TPrepareGroupPoolMessages::handleMessage(uint32_t message, uintptr_t wParam, intptr_t,
                                              std::unique_ptr<platform::MessagePayload> payload)
{
    switch (message) {
    case WM_PREPARE_PROGRESS:
        if (const auto* progress = dynamic_cast<const TPrepareGroupPoolProgress*>(payload.get()))
            m_window.DisplayUpdate(*progress);
        break;
    case WM_PREPARE_THREAD_END:
        m_window.DeviceThreadEnded(int32_t(wParam));
        break;
    default:
        break;
    }
}
