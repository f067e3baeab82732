#pragma once

#include <QString>
#include <QStringView>

// Edit distances between names and tags: unit costs for insertion, deletion
// and substitution, characters compared as whole UTF-16 code units.

// Row by row, for texts of any length.
int LevenshteinDistance(QStringView a, QStringView b);

// The same distance by the bit-parallel method; -1 when the shorter text has
// more than 64 characters.
int LevenshteinDistanceShort(QStringView a, QStringView b);

// Whether the texts differ by at most `maximum` edits. The letters A to Z
// count as their lower-case forms at every distance, so that a larger
// maximum never rejects what a smaller one accepts; other characters compare
// exactly.
bool TextsWithinDistance(const QString& a, const QString& b, int maximum);

// With `wildcard`: WildcardMatch of the text against the filter (without
// the path rule); without it: TextsWithinDistance.
bool TextMatchesFilter(const QString& text, const QString& filter, int maximum, bool wildcard, char16_t escape);
