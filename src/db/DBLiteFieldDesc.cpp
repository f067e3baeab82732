/*
 * Answers whether a type code may carry an index and gives an index kind's display name.
 */
#include "db/DBLiteFieldDesc.h"

bool DBLiteIsIndexable(uint16_t typeCode)
{
    switch (typeCode) {
    case kTypeUnsigned8:
    case kTypeUnsigned16:
    case kTypeUnsigned32:
    case kTypeUnsigned64:
    case kTypeInteger8:
    case kTypeInteger16:
    case kTypeInteger32:
    case kTypeInteger64:
    case kTypeFloat32:
    // Key256 and every text and byte type fall to the default, so only the 128-bit key is
    // indexable among the keys.
    case kTypeKey128:
        return true;
    default:
        return false;
    }
}

QString DBLiteIndexKindName(uint32_t kind)
{
    switch (kind) {
    case kIndexNone:
        return QStringLiteral("Index none");
    case kIndexBTreeUnique:
        return QStringLiteral("Index BTree unique");
    case kIndexBTreeUniqueT2:
        return QStringLiteral("Index BTree unique T2");
    case kIndexBTreeNonUnique:
        return QStringLiteral("Index BTree non unique");
    case kIndexStdUnique:
        return QStringLiteral("Index std unique");
    case kIndexStdNonUnique:
        return QStringLiteral("Index std non unique");
    default:
        return QString();
    }
}
