/*
 * Byte buffer growth and appending, typed lookups of tag values in the four maps, the device name
 * from make and model, and the bounds check that raises when a read would pass the block.
 */
#include "metadata/MetadataImageExifData.h"

#include "metadata/MetadataImageTagNames.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"


void TMemoryStreamEx::SetCapacity(uint64_t capacity)
{
    // Growing only reserves; shrinking copies into a vector reserved to the new size, and a
    // capacity below the bytes held is ignored.
    if (capacity > m_bytes.capacity())
        m_bytes.reserve(size_t(capacity));
    else if (capacity < m_bytes.capacity() && capacity >= m_bytes.size()) {
        std::vector<uint8_t> smaller;
        smaller.reserve(size_t(capacity));
        smaller.assign(m_bytes.begin(), m_bytes.end());
        m_bytes.swap(smaller);
    }
}

void TMemoryStreamEx::WriteBuffer(const uint8_t* bytes, uint64_t count)
{
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

namespace {

template <typename Map, typename Value>
Value findValue(const Map& map, uint16_t tag, bool* found, Value absent)
{
    const auto at = map.find(tag);
    // A missing tag answers the type's empty value; `found`, when given, tells the two apart.
    if (found)
        *found = at != map.end();
    return at == map.end() ? absent : Value(at->second);
}

} // namespace

QString ExifData::GetText(uint16_t tag, bool* found) const
{
    return findValue(TextMap, tag, found, QString());
}

int64_t ExifData::GetInteger(uint16_t tag, bool* found) const
{
    return findValue(IntegerMap, tag, found, int64_t(0));
}

ExifData::Rational ExifData::GetRational(uint16_t tag, bool* found) const
{
    return findValue(RationalMap, tag, found, Rational{});
}

double ExifData::GetReal(uint16_t tag, bool* found) const
{
    return findValue(RealMap, tag, found, 0.0);
}

QByteArray ExifData::GetDeviceName() const
{
    return ExifDeviceName(Make, Model);
}

void ExifData::CheckOutOfData(int64_t offset, uint64_t count) const
{
    // Compared by subtraction, so offset plus count cannot overflow. Example: DataLength 100:
    // offset 96, count 4 passes; count 5, or any negative offset, throws an ExceptionEx at warning
    // level.
    if (offset >= 0 && uint64_t(offset) <= DataLength && count <= DataLength - uint64_t(offset))
        return;
    throw ExceptionEx(QStringLiteral("MetadataImage"), __LINE__, QStringLiteral("CheckOutOfData"),
                      QStringLiteral("Exif Out of data!"), LOG_WARNING, QStringLiteral("Filename=") + FileName, -1);
}
