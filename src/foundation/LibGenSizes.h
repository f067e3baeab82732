#pragma once

#include <QString>

#include <cstdint>

// Counts as the short texts of the grid, the status bar and the reports.
// The decimal separator is always ".", whatever the user's locale.

// Bytes with a 1024-based unit letter for the caller's unit word to follow:
// 0 -> "0" sep "K", 1..1023 -> digits sep (plain bytes), larger counts in
// "K", "M", "G", "T" or "P" with `decimals` digits after the point, e.g.
// 1536 with 2 decimals and " " -> "1.50 K". A negative count gets "-".
QString FormatByteSize(int64_t count, int32_t decimals, const QString& separator);

// The same with 1000-based prefixes "k", "M", "G", "T", "P".
QString FormatMetricValue(int64_t value, int32_t decimals, const QString& separator);

// A count as a whole number of a 1024-based unit, for an edit field and a
// unit list: index 0 bytes, 1 K, 2 M ... An exact power of 1024 stays in the
// lower unit (1024 -> 1024 bytes, 1025 -> 1 K).
void SplitByteSizeUnit(int64_t count, int32_t& value, int32_t& index);

// The separator between groups of three digits, at most five of them:
// "1234567" -> "1,234,567". A leading sign stays in front ("-123" -> "-123").
QString GroupThousands(const QString& digits, const QString& separator);
