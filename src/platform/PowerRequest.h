#pragma once

#include <QString>

#include <functional>

// Asks the login manager (login1 on the system bus) to suspend, hibernate
// or power off the computer. The call is sent and the caller goes on: the
// answer comes later through the report, on the calling thread's event
// loop, which must be the main thread's. Whether the computer really goes
// down is login1's business; what the program learns is whether the call
// was accepted and, for suspend and hibernate, when the computer is back
// (login1's PrepareForSleep(false)).
namespace platform {

enum class PowerRequest { PowerOff, Hibernate, Suspend };

struct PowerRequestReport {
    std::function<void()> accepted;
    // The D-Bus error name: a refusal, no login1, no bus, no answer in time.
    std::function<void(const QString& errorName)> refused;
    // After an accepted suspend or hibernate, once the computer is back.
    std::function<void()> woken;
};

// A login1 that takes longer than this has not answered.
constexpr int kPowerAnswerTimeoutMs = 25000;

// Sends the call, never interactive (no password dialog of the desktop's).
// Exactly one of `accepted` and `refused` follows, never before this
// returns.
void requestPower(PowerRequest request, PowerRequestReport report, int answerTimeoutMs = kPowerAnswerTimeoutMs);

} // namespace platform
