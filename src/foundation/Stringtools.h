#pragma once

#include <QString>

#include <cstdint>

// Small text helpers for comparing names: byte texts read from media tags,
// and the normaliser that prepares names and tags for comparison. All texts
// are UTF-16; one character means one code unit. Safe from any thread.

// The bytes decoded as UTF-8 (a bad sequence becomes U+FFFD). A negative
// count reads up to the first zero byte; with `trim`, trailing U+0000
// characters are removed. A null pointer gives the empty text.
QString Utf8ToText(const char* bytes, int count, bool trim);

// Removes every trailing U+0000 (a text of zeros only becomes empty).
void TrimTrailingNuls(QString& text);

// Flag bits of NormalizeText, applied in this order.
enum : uint32_t {
    kNormalizeRemoveBlanks = 1, // U+0020 only; tabs and other spaces stay
    kNormalizeFoldAccents = 2,  // FoldAccent of every character
    kNormalizeLowerCase = 4,    // locale-aware lower case
};

QString NormalizeText(const QString& text, uint32_t flags);

// The base letter of a Latin-1 or Latin Extended-A letter with an accent
// (U+00C0..U+017E); every other character, and the letters without a base
// letter of their own (Æ, Ø, ß, Œ, ...), unchanged.
QChar FoldAccent(QChar c);
