#pragma once

#include "platform/SlotSemaphore.h"

#include <cstdint>

// Extractions of entries are limited across every running instance of the
// program of the user, so that a scan does not flood the disk and the
// processors with copies of the tool.

// The physical cores less one, at least 1 and at most 12.
int32_t ExtractionSlotCount(int32_t physicalCores);

// The "ZTV ZIP Extract" semaphore, sized from this machine's cores; made on
// first use and kept for the run.
const platform::SlotSemaphore& ExtractionSemaphore();
