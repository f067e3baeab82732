#pragma once

#include <QString>

#include <cstdint>

// A duration of the statistics sheets: below a second in milliseconds
// ("850 ms"), else rounded to whole seconds (halves up) and shown as minutes
// and seconds below an hour, as hours, minutes and seconds from an hour on.
// `clockStyle` 1 is the theme's clock style ("1:01", "1:02:03"), anything
// else the worded one ("1 min  01 s", "1h 02m 03s").
QString DurationToText(int64_t ms, int32_t clockStyle);
