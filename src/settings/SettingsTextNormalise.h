#pragma once

#include <QString>

// The form in which the metadata filters and criteria compare texts (device
// names, titles, albums, artists, genres, comments), by the bits of
// StrDistFilter, applied in this order: 1 removes every space (U+0020),
// 2 puts each accented Latin letter to its base letter, 4 lower-cases by
// the user's locale. Other bits are ignored; 0 keeps the text as it is.
QString NormaliseCompareText(const QString& text);
