/*
 * Brings texts into the form the metadata comparisons use, following the bits of StrDistFilter,
 * which is read again on each call. The steps run in a fixed order: spaces first, then accents,
 * then case, so lower-casing sees the base letters that accent stripping gives.
 */
#include "settings/SettingsTextNormalise.h"

#include "settings/Settings.h"

#include <QLocale>

namespace {

constexpr int32_t kRemoveSpaces = 1;
constexpr int32_t kStripAccents = 2;
constexpr int32_t kLowerCase = 4;

// The base letter of a Latin letter with marks ("é", "ǖ"), else the
// character itself.
QChar baseLetter(QChar c)
{
    if (c.script() != QChar::Script_Latin || !c.isLetter())
        return c;
    QChar base = c;
    // Follows canonical decompositions through their first character until none is left, so "ǖ"
    // goes through "ü" to "u".
    while (base.decompositionTag() == QChar::Canonical) {
        const QString parts = base.decomposition();
        if (parts.isEmpty() || parts.front() == base)
            break;
        base = parts.front();
    }
    // If the chain ends in a non-letter, the original character is kept.
    return base.isLetter() ? base : c;
}

} // namespace

QString NormaliseCompareText(const QString& text)
{
    const int32_t bits = ReadSetting(Settings.StrDistFilter);
    QString result = text;
    if (bits & kRemoveSpaces)
        result.remove(QLatin1Char(' '));
    if (bits & kStripAccents) {
        for (QChar& c : result)
            c = baseLetter(c);
    }
    if (bits & kLowerCase)
        result = QLocale().toLower(result);
    return result;
}
