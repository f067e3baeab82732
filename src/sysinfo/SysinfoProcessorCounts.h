#pragma once

#include <cstdint>

// The processor counts of the run, computed on first use and then kept:
// they size the worker threads of a scan and resolve the thread-limit markers
// of the disk list. When the processors cannot be told, both are the number
// of processors the system has online.

int32_t GetLogicalProcessorCount();
int32_t GetPhysicalCoreCount();
