/*
 * Converts 16-byte keys to and from their stored little-endian bytes, and gives a field type's key
 * width, which is 0 when the type takes no index.
 */
#include "db/DBLiteIndexKey.h"

#include "db/DBLiteFieldDesc.h"
#include "db/DBLiteFormat.h"

DBLiteKey128 DBLiteKey128FromBytes(const uint8_t* bytes)
{
    return DBLiteKey128{dblite::loadLE<uint64_t>(bytes), dblite::loadLE<uint64_t>(bytes + 8)};
}

void DBLiteKey128ToBytes(const DBLiteKey128& key, uint8_t* bytes)
{
    dblite::storeLE(bytes, key.Lo);
    dblite::storeLE(bytes + 8, key.Hi);
}

uint32_t DBLiteKeyWidth(uint16_t typeCode)
{
    return DBLiteIsIndexable(typeCode) ? DBLiteSizeByteOf(typeCode) : 0;
}
