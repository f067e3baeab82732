/*
 * Strips every code unit up to 32 from both ends; a text of such characters only becomes empty.
 */
#include "foundation/StringtoolsTrim.h"

QString TrimSpacesAndControls(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 32)
        ++first;
    while (last > first && text[last - 1].unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}
