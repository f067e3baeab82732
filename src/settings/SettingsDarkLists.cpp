/*
 * Picks a kind's extension dark list from the record and tests an extension against it, entry by
 * entry, by the "|" that closes each entry.
 */
#include "settings/SettingsDarkLists.h"

#include "settings/Settings.h"

QByteArray DarkList(TDarkListKind kind)
{
    switch (kind) {
    case TDarkListKind::Image:
        return Settings.ImageDarkExt.get();
    case TDarkListKind::Video:
        return Settings.VideoDarkExt.get();
    case TDarkListKind::Audio:
        return Settings.AudioDarkExt.get();
    case TDarkListKind::Text:
        return Settings.TextDarkExt.get();
    case TDarkListKind::Doc:
        return Settings.DocDarkExt.get();
    }
    return {};
}

bool DarkListHolds(const QByteArray& list, const QString& extension)
{
    const QByteArray entry = extension.toLower().toUtf8();
    // An empty extension never matches, not even an empty entry made by "||".
    if (entry.isEmpty())
        return false;
    qsizetype start = 0;
    // Each bar closes the slice from start. For ".jpg|.tif|" and ".TIF", the slices ".jpg" and
    // ".tif" are compared with ".tif", and the second matches. Text after the last bar is never
    // compared.
    for (qsizetype bar = list.indexOf('|'); bar >= 0; bar = list.indexOf('|', start)) {
        if (QByteArrayView(list).sliced(start, bar - start) == entry)
            return true;
        start = bar + 1;
    }
    return false;
}
