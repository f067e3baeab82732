#include "foundation/LibGenMessages.h"

#include <utility>

bool PostMessageDelayed(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                        int32_t delayMs, std::unique_ptr<platform::MessagePayload> payload)
{
    // The main thread's event loop keeps the pending posts: no thread per
    // delayed message.
    return platform::postMessageDelayed(window, message, wParam, lParam, delayMs, std::move(payload));
}
