#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// IPv4 addresses as the network discovery keeps them: 32-bit values in
// network byte order (the first octet is the lowest byte), written as dotted
// decimal 8-bit texts; masks are written the same way.

// The first `octets` octets of the address joined by "."; "Error!" for an
// octet count other than 1 to 4.
QByteArray IpToText(uint32_t address, int32_t octets);

// The number of one bits of the dotted mask (0 for a text that is no address).
int32_t MaskToCidr(const QByteArray& mask);

// The dotted address AND the dotted mask, in network byte order.
uint32_t NetworkAddressOf(const QByteArray& address, const QByteArray& mask);

// The mask of a prefix length (0 to 32) in network byte order.
uint32_t MaskOfPrefix(int32_t prefixLength);

// The addresses one probing thread walks: First, First + Step, ... up to
// Last, host byte order inside, kept as a stride so that a large network
// costs no memory.
struct TAddressStride {
    int64_t First = 0;
    int64_t Last = -1;
    int64_t Step = 1;

    int64_t Count() const { return Last < First ? 0 : (Last - First) / Step + 1; }
    // The i-th address, in network byte order.
    uint32_t At(int64_t i) const;
};

// The host addresses of the network (all but its network and broadcast
// addresses) dealt out to at most `threads` threads: thread i gets the i-th
// address, then every `threads`-th after it. Each address goes to one
// thread only and no thread gets none, so a /31, a /32 or a share below 1
// gives no thread at all.
std::vector<TAddressStride> SplitHostAddresses(uint32_t networkAddress, int32_t prefixLength, int32_t threads);
