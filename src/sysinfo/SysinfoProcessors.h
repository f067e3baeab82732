#pragma once

#include <QString>

#include <cstdint>

// The machine's processors as the kernel describes them (read under the
// system root, so snapshot trees of other machines serve as well).

// Counts the logical processors this process may run on and the physical
// cores they belong to (distinct package and core numbers). An out that is
// not given is skipped. 0 on success; 1 when the processors cannot be told,
// both outs then 0.
int32_t GetLogicalProcessorInformation(int32_t* logicalCount, int32_t* coreCount);

// The first processor's name and clock: "<name>, 3.40 GHz". A name or a clock
// that cannot be read gives an empty name or 0 Hz; nothing is raised.
QString GetProcessorNameText();
