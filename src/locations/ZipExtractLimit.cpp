/*
 * Sizes and creates the shared semaphore that caps how many extractions run at once.
 */
#include "locations/ZipExtractLimit.h"

#include "sysinfo/SysinfoProcessorCounts.h"

#include <algorithm>

int32_t ExtractionSlotCount(int32_t physicalCores)
{
    // 8 cores give 7 slots, 1 core gives 1, and 16 cores are capped at 12.
    return std::min(std::max(1, physicalCores - 1), 12);
}

const platform::SlotSemaphore& ExtractionSemaphore()
{
    static const platform::SlotSemaphore semaphore(QStringLiteral("ZTV ZIP Extract"),
                                                   ExtractionSlotCount(GetPhysicalCoreCount()));
    return semaphore;
}
