#include "foundation/Md5.h"

#include "foundation/Cp1252.h"

#include <QCryptographicHash>

namespace {

// Up to eight hexadecimal digits; anything else, an empty group included,
// counts as 0.
uint32_t groupValue(const QByteArray& group)
{
    if (group.isEmpty() || group.size() > 8)
        return 0;
    uint32_t value = 0;
    for (const char c : group) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0;
        value = (value << 4) | uint32_t(digit);
    }
    return value;
}

} // namespace

void Md5Create(TMd5*& md5)
{
    md5 = new TMd5;
}

void Md5Free(TMd5*& md5)
{
    delete md5;
}

QByteArray Md5Digest(const TMd5*, const void* bytes, int32_t count)
{
    const QByteArrayView data(static_cast<const char*>(bytes), bytes != nullptr && count > 0 ? count : 0);
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

QByteArray Md5DigestText(const TMd5* md5, const QString& text)
{
    const QByteArray bytes = cp1252::fromUnicode(text);
    return Md5Digest(md5, bytes.constData(), int32_t(bytes.size()));
}

int64_t Md5HexToNumber(const QByteArray& digest, bool firstHalf)
{
    const qsizetype start = firstHalf ? 0 : 16;
    const uint32_t high = groupValue(digest.mid(start, 8));
    const auto low = int32_t(groupValue(digest.mid(start + 8, 8)));
    // Adding the signed low word to the shifted high word borrows from the
    // high half when the low word is negative (two's complement, no overflow).
    return int64_t((uint64_t(high) << 32) + uint64_t(int64_t(low)));
}

int64_t Md5DigestNumber(const TMd5* md5, const QString& text, bool firstHalf)
{
    return Md5HexToNumber(Md5DigestText(md5, text), firstHalf);
}
