#pragma once

#include <QString>

#include <cstdint>

// What the memory report is made of, in the units it starts from. A figure
// that could not be read stays 0.
struct MemoryFigures {
    uint64_t PageSize = 0; // bytes

    // The system's commit charge and physical memory, in pages.
    uint64_t CommitTotal = 0;
    uint64_t CommitLimit = 0;
    uint64_t CommitPeak = 0; // not kept by Linux
    uint64_t PhysicalTotal = 0;
    uint64_t PhysicalAvailable = 0;

    uint32_t MemoryLoad = 0; // percentage of physical memory in use

    // Bytes. The page file is the swap space.
    uint64_t TotalPhys = 0;
    uint64_t AvailPhys = 0;
    uint64_t TotalPageFile = 0;
    uint64_t AvailPageFile = 0;

    // Bytes this process has committed: its anonymous resident memory and
    // what of it is swapped out.
    uint64_t PagefileUsage = 0;
};

// From /proc/meminfo and /proc/self/status (under the system root).
MemoryFigures ReadMemoryFigures();

// Eleven lines "label value unit", each ending "\r\n".
QString FormatMemoryStatusText(const MemoryFigures& figures);

// The report of the system's and the process's memory that the log carries.
QString GetMemoryStatusText();
