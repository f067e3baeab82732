/*
 * Reads a metadata tag as a base-10 integer: av_dict_get finds the entry, leading spaces and tabs
 * are skipped, and any text that QByteArray::toInt refuses gives 0 with `found` false.
 */
#include "decode/AVcodecDict.h"

#include <QByteArray>

using platform::gFfmpeg;

int32_t GetDictInt(const AVDictionary* dictionary, const char* key, bool& found)
{
    found = false;
    if (dictionary == nullptr)
        return 0;
    const AVDictionaryEntry* entry = gFfmpeg.av_dict_get(dictionary, key, nullptr, 0);
    if (entry == nullptr || entry->value == nullptr)
        return 0;
    QByteArray text(entry->value);
    qsizetype start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    bool ok = false;
    const int32_t value = text.mid(start).toInt(&ok, 10);
    if (!ok)
        return 0;
    found = true;
    return value;
}
