/*
 * Answers the similar-image thresholds of one sensitivity level from the fixed table, refusing any
 * index outside its seven rows.
 */
#include "similarity/ScanFileImageLevels.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

const TImageSensibility& ImageSensibility(int32_t level)
{
    if (level < 0 || level >= kImageSensibilityLevels)
        throw MAKE_EXCEPTION_EX(QStringLiteral("Sensibility out of range!"), LOG_ERROR,
                                QStringLiteral("Sensibility=") + QString::number(level), -1);
    return kImageSensibilityTable[size_t(level)];
}
