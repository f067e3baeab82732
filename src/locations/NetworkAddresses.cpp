#include "locations/NetworkAddresses.h"

#include <arpa/inet.h>

#include <algorithm>
#include <bit>

namespace {

// inet_addr's reading: INADDR_NONE for a text that is no address, which is
// also the value of "255.255.255.255".
uint32_t parse(const QByteArray& text)
{
    return ::inet_addr(text.constData());
}

} // namespace

QByteArray IpToText(uint32_t address, int32_t octets)
{
    if (octets < 1 || octets > 4)
        return QByteArrayLiteral("Error!");
    QByteArray text;
    for (int32_t i = 0; i < octets; ++i) {
        if (i > 0)
            text += '.';
        text += QByteArray::number((address >> (8 * i)) & 0xFF);
    }
    return text;
}

int32_t MaskToCidr(const QByteArray& mask)
{
    return std::popcount(parse(mask) & parse(QByteArrayLiteral("255.255.255.255")));
}

uint32_t NetworkAddressOf(const QByteArray& address, const QByteArray& mask)
{
    return parse(address) & parse(mask);
}

uint32_t MaskOfPrefix(int32_t prefixLength)
{
    if (prefixLength <= 0)
        return 0;
    const uint32_t hostOrder = prefixLength >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> prefixLength);
    return htonl(hostOrder);
}

uint32_t TAddressStride::At(int64_t i) const
{
    return htonl(uint32_t(First + i * Step));
}

std::vector<TAddressStride> SplitHostAddresses(uint32_t networkAddress, int32_t prefixLength, int32_t threads)
{
    std::vector<TAddressStride> strides;
    if (prefixLength < 0 || prefixLength > 32 || threads < 1)
        return strides;
    // In 64 bits: a /31 or /32 leaves last below first instead of wrapping.
    const int64_t first = int64_t(ntohl(networkAddress)) + 1;
    const int64_t last = int64_t(ntohl(networkAddress)) + (int64_t(1) << (32 - prefixLength)) - 2;
    const int64_t count = last - first + 1;
    const int64_t used = std::min<int64_t>(threads, std::max<int64_t>(count, 0));
    for (int64_t i = 0; i < used; ++i)
        strides.push_back({first + i, last, threads});
    return strides;
}
