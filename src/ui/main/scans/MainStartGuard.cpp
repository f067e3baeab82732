#include "ui/main/scans/MainStartGuard.h"

#include "engine/ScanClock.h"
#include "foundation/Logs.h"
#include "settings/Lang.h"

#include <QString>

namespace {

constexpr uint64_t kDbLiteTimeOutMs = 10000;
constexpr uint32_t kDbLitePollMs = 200;

void logWait(const QString& message, int32_t level, int32_t loopId)
{
    ZT_LOG_AT(QStringLiteral("Main"), QStringLiteral("CmdLineAutoStart"), message, level,
              QStringLiteral("LoopId=%1").arg(loopId));
}

} // namespace

bool TStartDebounce::Accept(const TStartKeys& keys, uint64_t nowMs)
{
    if (keys.CtrlOrAlt)
        return false;
    if (!keys.Escape && m_lastStart != 0 && nowMs - m_lastStart < kIntervalMs)
        return false;
    m_lastStart = nowMs;
    return true;
}

bool WaitForDbLiteReady(const std::function<bool()>& ready, const std::function<void(uint32_t)>& sleepMs)
{
    const uint64_t start = GetScanTick();
    if (ready())
        return true;
    for (int32_t loopId = 1;; ++loopId) {
        if (GetScanTick() - start > kDbLiteTimeOutMs) {
            logWait(QStringLiteral("Waitting for DbLite Ready. TimeOut!"), LOG_ERROR, loopId);
            return false;
        }
        logWait(QStringLiteral("Waitting for DbLite Ready"), LOG_WARNING, loopId);
        sleepMs(kDbLitePollMs);
        if (ready())
            return true;
    }
}

std::optional<TDbLiteRefusal> DbLiteRefusal(int32_t openState)
{
    if (openState == 0)
        return std::nullopt;
    if (openState == 1)
        return TDbLiteRefusal{LOG_WARNING, 10146};
    return TDbLiteRefusal{LOG_ERROR, 10137};
}

QString DbLiteRefusalText(const TDbLiteRefusal& refusal, const QString& programName)
{
    return GetMessageText(refusal.TextId, {programName});
}
