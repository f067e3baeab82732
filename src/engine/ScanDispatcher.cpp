/*
 * Receives the messages that workers post to the scan and carries them out on the main thread.
 * handleMessage wraps Dispatch so that any exception is logged instead of leaving the event
 * handler. Dispatch routes the four scan messages to the page or the scan and passes every other
 * message to the base target.
 */
#include "engine/ScanDispatcher.h"

#include "engine/Scan.h"
#include "engine/ScanLog.h"
#include "engine/ScanViews.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupItemsUpdate.h"

#include <exception>

TWM_Dispatcher::TWM_Dispatcher(TScan& scan)
    : m_scan(scan)
{
}

void TWM_Dispatcher::handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam,
                                   std::unique_ptr<platform::MessagePayload> payload)
{
    // Nothing may leave an event handler.
    try {
        Dispatch(message, wParam, lParam, std::move(payload));
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
    } catch (const std::exception& e) {
        SCAN_LOG(QString::fromUtf8(e.what()), LOG_ERROR, QStringLiteral("Message=") + QString::number(message));
    }
}

void TWM_Dispatcher::Dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam,
                              std::unique_ptr<platform::MessagePayload> payload)
{
    TScanPageView* const page = m_scan.Page.get();
    switch (message) {
    case WM_SCAN_PROGRESS:
        if (page == nullptr)
            return;
        if (lParam == 1)
            page->SetPauseProgressVisible(true);
        // wParam is the maximum and lParam the position. With a maximum of 10, lParam 1 shows the
        // bar at 1 and lParam 10 hides it. A maximum of 1 shows the bar and hides it at once.
        if (lParam == intptr_t(wParam)) {
            page->SetPauseProgressVisible(false);
        } else {
            page->SetPauseProgressMax(int32_t(wParam));
            page->SetPauseProgressPosition(int32_t(lParam));
        }
        return;
    case WM_SCAN_CALL:
        // wParam carries the pool's pointer.
        m_scan.RunPoolStart(reinterpret_cast<TGroupPool*>(wParam));
        return;
    case WM_SCAN_TOGGLE:
        if (m_scan.Criteria().bModeIdentical && page != nullptr && page->IsButtonEnabled(eScanButton::Folders)) {
            // The button's state is flipped first, so the click handler sees it as a user's click
            // would leave it.
            page->SetButtonDown(eScanButton::Folders, !page->IsButtonDown(eScanButton::Folders));
            m_scan.OnFoldersButtonClick();
        }
        return;
    case WM_SCAN_GROUPS:
        m_scan.AddResultGroups(TakeGroupsUpdate(std::move(payload)));
        return;
    default:
        MessageTarget::handleMessage(message, wParam, lParam, std::move(payload));
        return;
    }
}
