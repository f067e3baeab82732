#pragma once

#include "platform/Messages.h"

#include <cstdint>
#include <memory>

// Posts a window message now (delay 0 or less) or once after the delay, from
// any thread. Now: true when the window took it. Later: true when the post is
// scheduled, false when the window is already gone; a window that vanishes
// during the delay loses the message, and its payload is freed.
bool PostMessageDelayed(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                        int32_t delayMs, std::unique_ptr<platform::MessagePayload> payload = {});
