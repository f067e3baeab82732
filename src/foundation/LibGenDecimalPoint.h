#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

// Moves the decimal point inside a number text, so values can be typed in one
// unit and stored in another without floating-point rounding. The text's own
// separator is its first ".", else its first ","; the result uses `sep`.
// A leading sign stays in front.

// The number divided by 10^n: "123.45", 2 -> "1.2345"; "5", 3 -> "0.005".
QString ShiftDecimalPointLeft(const QString& text, int32_t n, QChar sep);

// The number multiplied by 10^n: "1.2345", 2 -> "123.45"; "1.5", 2 -> "150";
// "0.5", 3 -> "0500" (leading zeros stay).
QString ShiftDecimalPointRight(const QString& text, int32_t n, QChar sep);
