/*
 * Maps a kind number to the name that also keys that kind's generic card; any value outside 1..5
 * gives "NONE".
 */
#include "filekinds/IdCardsCard.h"

QString IdCardKindName(uint8_t kind)
{
    switch (kind) {
    case FT_IMAGE:
        return QStringLiteral("IMAGE");
    case FT_VIDEO:
        return QStringLiteral("VIDEO");
    case FT_AUDIO:
        return QStringLiteral("AUDIO");
    case FT_TEXT:
        return QStringLiteral("TEXT");
    case FT_DOC:
        return QStringLiteral("DOC");
    default:
        return QStringLiteral("NONE");
    }
}
