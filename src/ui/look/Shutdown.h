#pragma once

#include "platform/PowerRequest.h"

#include <cstdint>

// Puts the computer to sleep, hibernates it or powers it off, by kind:
// 3 sleep, 2 hibernate, 1 power off; any other kind does nothing. It asks
// the login manager and returns at once. An accepted sleep or hibernation
// is logged ("ZTV is hibernating"), and so is the wake-up that follows;
// a refused or failed call (no login manager, no bus, no answer within
// `answerTimeoutMs`) is logged once at Warning with the D-Bus error name.
// Main thread.
void PowerAction(int32_t kind, int answerTimeoutMs = platform::kPowerAnswerTimeoutMs);
