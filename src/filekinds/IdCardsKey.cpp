/*
 * Finds a text's extension by scanning back from its end to the last dot, stopping at any path
 * separator.
 */
#include "filekinds/IdCardsKey.h"

QStringView IdCardLookupKey(QStringView text) noexcept
{
    if (text.isEmpty() || text.front() == u'.')
        return text;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == u'.')
            return text.sliced(i);
        if (c == u'/' || c == u'\\')
            break;
    }
    return {};
}
