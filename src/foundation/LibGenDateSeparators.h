#pragma once

#include "foundation/SystemTime.h"

#include <QChar>
#include <QString>

class QLocale;

// The user's date and time separators, and dates written with them. The
// program's date patterns ("yyyy/mm/dd hh:nn") use "/" and ":" as stand-ins
// for these two, so a user who writes 31.05.2024 reads the same dots in the
// program's texts.
struct TDateSeparators {
    QChar Date = u'/';
    QChar Time = u':';
};

// The separators of the locale's short date and time formats: the first
// character of each that is no field letter, no quote and no blank; "/" and
// ":" for a format without one.
TDateSeparators DateSeparatorsOf(const QLocale& locale);
// Those of the system's locale, as the user set it.
TDateSeparators UserDateSeparators();

// The calendar time written with a date pattern of DateFormatPattern
// ("yyyy", "yy", "mm" month, "dd", "hh", "nn" minutes, "ss", "zzz"), "/" and
// ":" replaced by the separators. Every other character is copied.
QString FormatDatePattern(const QString& pattern, const SYSTEMTIME& st, TDateSeparators separators);
