#include "ui/look/Shutdown.h"

#include "foundation/Logs.h"

namespace {

void logSleep(const QString& function, const QString& description, int32_t level, const QString& detail)
{
    ZT_LOG_AT(ZT_SOURCE_FILE, function, description, level, detail);
}

} // namespace

void PowerAction(int32_t kind, int answerTimeoutMs)
{
    using platform::PowerRequest;
    PowerRequest request;
    switch (kind) {
    case 3:
        request = PowerRequest::Suspend;
        break;
    case 2:
        request = PowerRequest::Hibernate;
        break;
    case 1:
        request = PowerRequest::PowerOff;
        break;
    default:
        return;
    }
    const bool sleeps = request != PowerRequest::PowerOff;
    platform::PowerRequestReport report;
    report.accepted = [sleeps] {
        if (sleeps)
            logSleep(QStringLiteral("PowerAction"), QStringLiteral("SleepMode"), LOG_INFO,
                     QStringLiteral("ZTV is hibernating"));
    };
    report.woken = [] {
        logSleep(QStringLiteral("PowerAction"), QStringLiteral("SleepMode"), LOG_INFO,
                 QStringLiteral("ZTV wakes from hibernation"));
    };
    report.refused = [kind](const QString& errorName) {
        logSleep(QStringLiteral("PowerAction"), QStringLiteral("Power action refused"), LOG_WARNING,
                 QStringLiteral("Kind %1: %2").arg(kind).arg(errorName));
    };
    platform::requestPower(request, std::move(report), answerTimeoutMs);
}
