#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// What a support request needs to know about this copy and this machine, in
// one multi-line text: the product, the start and crash counters, the machine
// identifiers, the system, the computer name, firmware and board, and the
// drives (short form). Every value stands alone: one that fails is logged and
// leaves its field empty, so the summary always comes whole.
QString BuildSupportSummary();

// The run counters the summary prints. They are settings, which live above
// this module: start-up hands over a source that reads them (from any
// thread), once the settings are loaded. Without a source the counters'
// fields stay empty.
struct RunCounters {
    int32_t NumStarts = 0;
    int32_t NumAppliCr = 0;
    int32_t NumThreadCr = 0;
};
using RunCountersSource = std::function<RunCounters()>;
void SetRunCountersSource(RunCountersSource source);
