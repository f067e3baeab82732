#pragma once

#include <QString>

#include <cstdint>

// Millisecond counts as elapsed, remaining and media durations.

// kind 1: to whole seconds, kind 2: to whole minutes (half up, toward zero
// for negative counts); any other kind gives 0.
int64_t RoundMilliseconds(int64_t ms, int32_t kind);

// Hours (not limited to 24), minutes and seconds, then milliseconds when
// `withMs` (else the count is first rounded to whole seconds), put through a
// format such as "%.1d:%.2d:%.2d". The format may hold only "%d", "%.Nd" and
// "%%", one specifier per value; any other format (a damaged translation)
// gives "" and a Warning in the log.
QString FormatDuration(int64_t ms, const QString& format, bool withMs);

// The same with minutes within the hour and seconds (the hours are dropped),
// e.g. "%.2d:%.2d".
QString FormatDurationMinSec(int64_t ms, const QString& format, bool withMs);
