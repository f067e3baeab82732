/*
 * Gives the thresholds row for a sensitivity level, checking the level against the table's bounds
 * first.
 */
#include "similarity/ScanFileVideoLevels.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

const TVideoSensibility& VideoSensibility(int32_t level)
{
    // A negative level, or 7, throws here instead of indexing past the array.
    if (level < 0 || level >= kVideoSensibilityLevels)
        throw MAKE_EXCEPTION_EX(QStringLiteral("Sensibility out of range!"), LOG_ERROR,
                                QStringLiteral("Sensibility=") + QString::number(level), -1);
    return kVideoSensibilityTable[size_t(level)];
}
