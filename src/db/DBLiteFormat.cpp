#include "db/DBLiteFormat.h"

#include <algorithm>

namespace dblite {

void WriteInitialHeader(uint8_t* headerArea, const QString& shortName, uint16_t layoutNumber, uint16_t fieldCount,
                        uint16_t minRowSize, uint16_t maxRowSize)
{
    std::memset(headerArea + 5, 'X', kFileHeaderSize - 5);
    std::memcpy(headerArea, "DBLT", 4);
    headerArea[4] = kFormatVersion;

    // At most 260 UTF-16 units; a name of 260 or more has no terminating 0.
    const qsizetype chars = std::min<qsizetype>(shortName.size(), kNameChars);
    uint8_t* name = headerArea + kNameOffset;
    std::memset(name, 0, kNameChars * 2);
    for (qsizetype i = 0; i < chars; ++i)
        storeLE<uint16_t>(name + 2 * i, shortName.at(i).unicode());

    headerArea[5] = 'T';

    uint8_t* record = headerArea + kFileHeaderSize;
    std::memset(record, 0, kTableHeaderSize);
    storeLE<uint32_t>(record + 8, uint32_t(kTableReading)); // flag "R" with its three reserved bytes 0
    storeLE(record + 12, layoutNumber);
    storeLE(record + 14, fieldCount);
    storeLE(record + 16, minRowSize);
    storeLE(record + 18, maxRowSize);
    std::memcpy(record + 56, "<=DATA=>", 8);
}

} // namespace dblite
