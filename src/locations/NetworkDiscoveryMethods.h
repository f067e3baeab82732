#pragma once

#include "foundation/LibGenNetwork.h"
#include "platform/AvahiBrowse.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// What the network discovery asks of the machine and the network: the
// adapters, the SMB browse, one connection attempt, one reverse lookup, and
// a new worker thread. The discovery reaches them only through this
// interface, so that its tests can put in adapters, servers and answers of
// their own.

// One network adapter as the subnet choice looks at it.
struct TAdapterRecord {
    struct TUnicast {
        int32_t Family = 0; // AF_INET or AF_INET6
        QByteArray Text;    // "192.168.1.20"
        int32_t PrefixLength = 0;
    };
    QString Description;                // the interface name: "enp3s0"
    int32_t PhysicalAddressLength = 0;  // 6 for Ethernet and Wi-Fi
    std::vector<TUnicast> Unicast;      // in the system's order
};

class TDiscoveryMethods {
public:
    virtual ~TDiscoveryMethods() = default;
    // The machine's adapters in the order of their interface index.
    virtual std::vector<TAdapterRecord> Adapters() = 0;
    // The servers of the network neighbourhood as "//server" (a server once
    // for every workgroup that lists it). Failures are logged; what was
    // found before stays. May take seconds.
    virtual QStringList BrowseServers() = 0;
    // 0 connected, 1 timed out, 2 no server there or an error (errors are
    // logged).
    virtual int32_t TestServerConnection(const QByteArray& host, int32_t port, int32_t timeoutMs) = 0;
    // The host's name, without a trailing ".home"; its numeric form when it
    // has none; empty on failure.
    virtual QByteArray ReverseLookupHostName(const QByteArray& address) = 0;
    // Runs `body` on a new thread that ends by itself; false when no thread
    // could be made (the body then never runs).
    virtual bool StartThread(std::function<void()> body) = 0;
};

// The SMB services that announce themselves by multicast DNS, each with the
// host that runs it.
using TAnnouncedServers = std::function<platform::AvahiBrowseResult()>;
// Those the avahi daemon knows, when one answers on the system bus: its
// "all for now", then their resolution, each never more than a few seconds.
platform::AvahiBrowseResult AvahiSmbServers();

// The host names of the announced services: a service's instance name is
// free text ("Office NAS"), so only the resolver's host names can reach a
// share. The browse's and each resolution's failure are logged as the
// browse's own ("NetworkServers", "Run").
QStringList AnnouncedHostNames(const platform::AvahiBrowseResult& announced);

// The system's: adapters from the kernel, the browse through libsmbclient
// followed by the announced servers' hosts (both may be replaced), probes and
// lookups through the sockets and the resolver, and small-stack threads at
// the lowest worker priority.
std::shared_ptr<TDiscoveryMethods> SystemDiscoveryMethods(TNetListingFactory listings = SystemNetListings(),
                                                          TAnnouncedServers announced = AvahiSmbServers);

// The adapters of the system, one record each.
std::vector<TAdapterRecord> SystemAdapters();

// One connection attempt as the subnet scan makes it: 0 connected, 1 timed
// out, 2 otherwise. A refusal or an unreachable host is no server and is
// not logged; any other failure is an Error line.
int32_t TestServerConnection(const QByteArray& host, int32_t port, int32_t timeoutMs);

// The resolver's name of the dotted address with a trailing ".home" (exact
// case) removed; empty on failure.
QByteArray ReverseLookupHostName(const QByteArray& address);
