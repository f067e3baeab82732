/*
 * Decodes UTF-8 byte buffers into QString, strips trailing U+0000 characters and prepares texts
 * for comparison. NormalizeText copies its input, then applies whichever of three steps its flags
 * select in a fixed order: removing spaces, folding accented letters through a lookup table
 * indexed by code unit, and lower-casing. Utf8ToText calls TrimTrailingNuls when asked to trim.
 */
#include "foundation/Stringtools.h"

#include <QLocale>

#include <cstring>

namespace {

// The table below covers exactly this closed range; units outside it never reach the table.
constexpr char16_t kFoldFirst = 0x00C0;
constexpr char16_t kFoldLast = 0x017E;

// One entry per character from U+00C0 to U+017E, sixteen to a row; "." keeps
// the character as it is.
constexpr char kFoldTable[] = "AAAAAA.CEEEEIIII" // U+00C0
                              "DNOOOOO..UUUUY.." // U+00D0
                              "aaaaaa.ceeeeiiii" // U+00E0
                              ".nooooo..uuuuy.y" // U+00F0
                              "AaAaAaCcCcCcCcDd" // U+0100
                              "DdEeEeEeEeEeGgGg" // U+0110
                              "GgGgHhHhIiIiIiIi" // U+0120
                              "Ii..JjKk.LlLlLlL" // U+0130
                              "lLlNnNnNnnNnOoOo" // U+0140
                              "Oo..RrRrRrSsSsSs" // U+0150
                              "SsTtTtTtUuUuUuUu" // U+0160
                              "UuUuWwYyYZzZzZz"; // U+0170
// sizeof counts the string's terminating zero, hence the minus one; the range holds 0x17E - 0xC0 +
// 1 = 191 units, eleven full rows of sixteen plus fifteen.
static_assert(sizeof(kFoldTable) - 1 == kFoldLast - kFoldFirst + 1);

} // namespace

QString Utf8ToText(const char* bytes, int count, bool trim)
{
    if (!bytes)
        return {};
    // A negative count measures up to the first zero byte. A count of zero decodes nothing and
    // gives the empty text.
    const qsizetype size = count < 0 ? qsizetype(std::strlen(bytes)) : qsizetype(count);
    QString text = QString::fromUtf8(bytes, size);
    if (trim)
        TrimTrailingNuls(text);
    return text;
}

void TrimTrailingNuls(QString& text)
{
    qsizetype end = text.size();
    // Scans back from the end only, so zeros in the middle stay: "a\0b\0\0" keeps "a\0b".
    while (end > 0 && text.at(end - 1).unicode() == 0)
        --end;
    text.truncate(end);
}

QString NormalizeText(const QString& text, uint32_t flags)
{
    QString result = text;
    // The steps run in this order whatever the bit order of the flags; with flags 0 the result is
    // an unchanged copy.
    if (flags & kNormalizeRemoveBlanks)
        result.remove(QChar(u' '));
    if (flags & kNormalizeFoldAccents) {
        for (QChar& c : result)
            c = FoldAccent(c);
    }
    if (flags & kNormalizeLowerCase)
        result = QLocale().toLower(result);
    return result;
}

QChar FoldAccent(QChar c)
{
    const char16_t unit = c.unicode();
    if (unit < kFoldFirst || unit > kFoldLast)
        return c;
    // The offset from U+00C0 picks the entry: U+00C0 is index 0, and U+0100 is index 64, the first
    // entry of the fifth row.
    const char base = kFoldTable[unit - kFoldFirst];
    return base == '.' ? c : QChar(char16_t(base));
}
