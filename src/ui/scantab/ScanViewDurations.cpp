#include "ui/scantab/ScanViewDurations.h"

#include "foundation/LibGenDurations.h"

namespace {

constexpr int64_t kOneSecondMs = 1000;
constexpr int64_t kOneHourMs = 3600 * kOneSecondMs;
constexpr int32_t kRoundToSeconds = 1;

} // namespace

QString DurationToText(int64_t ms, int32_t clockStyle)
{
    if (ms < kOneSecondMs)
        return QString::number(ms) + QStringLiteral(" ms");
    const bool clock = clockStyle == 1;
    // Rounded first, so that 59 min 59.5 s already reads as an hour.
    const int64_t rounded = RoundMilliseconds(ms, kRoundToSeconds);
    if (rounded < kOneHourMs)
        return FormatDurationMinSec(rounded, clock ? QStringLiteral("%.1d:%.2d") : QStringLiteral("%.1d min  %.2d s"),
                                    false);
    return FormatDuration(rounded, clock ? QStringLiteral("%.1d:%.2d:%.2d") : QStringLiteral("%.1dh %.2dm %.2ds"),
                          false);
}
