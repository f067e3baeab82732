#pragma once

#include <QString>

// The process-wide leak tracker: the first object of the start-up and the
// last one freed. Allocation tracking is off in this program, so it keeps no
// records and its report says so.
class TMemLeak {
public:
    TMemLeak() = default;
    TMemLeak(const TMemLeak&) = delete;
    TMemLeak& operator=(const TMemLeak&) = delete;

    // "Memory Leak OFF". With `log`, the report also goes to the logger, when
    // there is one, as a Debug record.
    QString Dump(bool log);
};
