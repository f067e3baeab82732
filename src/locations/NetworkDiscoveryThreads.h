#pragma once

#include "locations/NetworkDiscoveryPass.h"

#include <memory>

// The two workers of a discovery. Each holds its network (and through it the
// settings, the methods and the host-name cache) for as long as it runs,
// whatever becomes of the pass and the owner meanwhile.

// The SMB browse: every server of the network neighbourhood goes to the
// network "NetEnum". A terminate request does not shorten the browse; it
// only decides whether the end is reported.
class TNetworkNetEnumTh : public TDiscoveryThread {
public:
    explicit TNetworkNetEnumTh(std::shared_ptr<TNetwork> network);
    void Execute() override;

private:
    const std::shared_ptr<TNetwork> m_network;
};

// Probes its share of a subnet's host addresses one after the other; a host
// that answers is added under its reverse name when it has one. Between two
// addresses it looks whether it was asked to terminate, so that a stopped
// discovery ends within one probe and one lookup.
class TNetworkIpScanEnumTh : public TDiscoveryThread {
public:
    TNetworkIpScanEnumTh(std::shared_ptr<TNetwork> network, int32_t timeoutMs, const TAddressStride& addresses);
    void Execute() override;

private:
    void ScanAddresses();

    const std::shared_ptr<TNetwork> m_network;
    const TAddressStride m_addresses;
    const int32_t m_timeoutMs;
};

// A name from the network or the resolver that may become a node, a path
// and a URL; others are dropped with a Verbose line naming `origin`.
bool TakeHostName(const QString& name, const char* origin);
