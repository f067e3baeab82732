/*
 * Logs Begin and End lines for scoped steps from one process-wide atomic counter. The constructor
 * draws the next number, and the destructor logs the counter as it stands at that moment, unless
 * Abandon ran.
 */
#include "settings/StepLog.h"

#include "foundation/Logs.h"

#include <atomic>

namespace {

std::atomic<int32_t> gStepCounter{0};

void logStepLine(const QString& sourceModule, int32_t line, const QString& functionName, const QString& text)
{
    ZtLogAtLine(sourceModule, line, functionName, text, LOG_INIT);
}

} // namespace

TLogStep::TLogStep(const QString& sourceModule, int32_t line, const QString& functionName)
    : sourceModule_(sourceModule)
    , line_(line)
    , functionName_(functionName)
    , number_(gStepCounter.fetch_add(1) + 1)
{
    logStepLine(sourceModule_, line_, functionName_, QStringLiteral("Begin Step %1").arg(number_));
}

TLogStep::~TLogStep()
{
    if (!ended_)
        logStepLine(sourceModule_, line_, functionName_, QStringLiteral("End Step %1").arg(CurrentStepNumber()));
}

int32_t CurrentStepNumber()
{
    return gStepCounter.load();
}
